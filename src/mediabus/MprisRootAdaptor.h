/*
 * Publishes the root interface from a child of Mpris, as the player adaptor does for its own.
 * Apart from the two slots nothing here calls Mpris: the properties are fixed values that stay the
 * same while the program runs.
 */
#pragma once
// org.mpris.MediaPlayer2: who the player is and what it takes.
#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace mediabus
{

class Mpris;

class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool Fullscreen READ Fullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
  public:
    explicit MprisRootAdaptor(Mpris &mpris);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // The property has no WRITE accessor, so Qt refuses a client's attempt to set it, in line with
    // CanSetFullscreen.
    bool Fullscreen() const { return false; }
    bool CanSetFullscreen() const { return false; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Lirandel"); }
    // The desktop entry's name, lirandel.desktop.
    QString DesktopEntry() const { return QStringLiteral("lirandel"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const;

  public slots:
    // These must stay public slots, since that is how Qt exports them as bus methods.
    void Raise();
    void Quit();

  private:
    Mpris &mpris;
};

} // namespace mediabus
