#pragma once
// The player on the session bus as the desktop's media controls see it
// (MPRIS2: org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player at
// /org/mpris/MediaPlayer2). Every method runs the command of its button or
// menu item, so counting, sequencing and the boxes behave as they do from the
// window: Play, Pause and PlayPause are Command1, Stop Command2, Next and
// Previous Command8 and Command3, Seek and SetPosition a press on the seek bar,
// Volume the volume buttons, LoopStatus and Shuffle the play-mode menus
// ("Track" repeat, "Playlist" track play, Shuffle random play), Rate the play
// speed menus, OpenUri the open command after its dialog, Quit the exit item.
//
// The properties are computed from the player's state; refresh() compares
// them with what was last announced and sends PropertiesChanged for those
// that changed. It runs after every monitor tick, option change and method.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace player
{
class Player;
class Sequencer;
class Startup;
} // namespace player
namespace songlist
{
class SongList;
class FileOpener;
} // namespace songlist

namespace mediabus
{

class OutsideFiles;

class Mpris : public QObject
{
    Q_OBJECT
    // The adaptors are generated from the interface descriptions
    // (org.mpris.MediaPlayer2.xml, org.mpris.MediaPlayer2.Player.xml): they
    // read and write these properties by their bus names, call the methods
    // below that carry the bus names, and relay Seeked. A property missing
    // here would read as an empty value on the bus.
    // org.mpris.MediaPlayer2
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool Fullscreen READ fullscreen WRITE setFullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ canSetFullscreen)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
    // org.mpris.MediaPlayer2.Player
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ positionUs)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
  public:
    static inline const QString ServiceName = QStringLiteral("org.mpris.MediaPlayer2.lirandel");
    static inline const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    static inline const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

    struct Parts {
        player::Player &player;
        player::Sequencer &sequencer;
        player::Startup &startup;
        songlist::SongList &songs;
        songlist::FileOpener &opener;
        OutsideFiles &outside;
    };
    // All parts must outlive it.
    explicit Mpris(const Parts &parts, QObject *parent = nullptr);
    ~Mpris() override;

    // Puts the object on the connection and takes a name: the standard one
    // when it is free, else the standard one + "." + instanceSuffix (another
    // program folder's player has it). The name taken; empty when none.
    QString registerOn(QDBusConnection connection, const QString &instanceSuffix);

    // Raise: brings the main window forward (the windows fill it in).
    std::function<void()> raiseWindow;

    // --- org.mpris.MediaPlayer2, as values
    bool canQuit() const { return true; }
    // Never full screen; a peer's wish for it has no effect.
    bool fullscreen() const { return false; }
    void setFullscreen(bool) {}
    bool canSetFullscreen() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Lirandel"); }
    // The desktop entry's name, lirandel.desktop.
    QString desktopEntry() const { return QStringLiteral("lirandel"); }
    QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const;

    // --- org.mpris.MediaPlayer2.Player, as values
    QString playbackStatus() const;
    QString loopStatus() const;
    void setLoopStatus(const QString &status);
    bool shuffle() const;
    void setShuffle(bool on);
    double rate() const;
    void setRate(double rate);
    QVariantMap metadata() const { return shownMetadata; }
    double volume() const;
    void setVolume(double volume);
    qlonglong positionUs() const;
    double minimumRate() const { return 1.0; }
    double maximumRate() const { return 3.0; }
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;
    bool canControl() const { return true; }

    // --- the methods, under their bus names
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offsetUs);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs);
    void OpenUri(const QString &uri);
    void Raise();
    void Quit();

    // Announces the properties that changed since the last announcement.
    void refresh();

  signals:
    // The position jumped (a seek); microseconds.
    void Seeked(qlonglong positionUs);

  private:
    QVariantMap playerProperties() const;
    void readMetadata();
    void afterCommand();
    void ticked();

    Parts p;
    QDBusConnection bus;
    QString name;
    QVariantMap shownMetadata;
    QVariantMap announced;
    quint64 trackNumber = 0;
    // What the last monitor tick saw.
    struct Tick {
        int engineState = 0;
        bool hasTrack = false;
    } lastTick;
};

} // namespace mediabus
