/*
 * Describes the player interface to Qt's meta-object system: the class info sets the interface
 * name, while the properties, public slots and signal become bus members under exactly the names
 * written here. Renaming one therefore changes what media controls can find. Calls from the bus
 * arrive at a property accessor or slot and go on to Mpris; position jumps travel the other way,
 * out through the signal.
 */
#pragma once
// org.mpris.MediaPlayer2.Player: the transport, the play modes, the volume
// and the current track, each forwarded to Mpris.
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace mediabus
{

class Mpris;

class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE setRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE setShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
  public:
    explicit MprisPlayerAdaptor(Mpris &mpris);

    QString PlaybackStatus() const;
    QString LoopStatus() const;
    void setLoopStatus(const QString &status);
    double Rate() const;
    void setRate(double rate);
    bool Shuffle() const;
    void setShuffle(bool on);
    QVariantMap Metadata() const;
    double Volume() const;
    void setVolume(double volume);
    qlonglong Position() const;
    // Answered here without asking Mpris, whose own getters give the same 1.0 to 3.0 range; change
    // both places together.
    double MinimumRate() const { return 1.0; }
    double MaximumRate() const { return 3.0; }
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const;
    bool CanControl() const { return true; }

  public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // moc records the parameter names of this declaration, and Qt shows them in the introspection
    // data; the definition is free to spell them differently.
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath &TrackId, qlonglong Position);
    void OpenUri(const QString &Uri);

  signals:
    // Carries the new position in microseconds, not the distance moved.
    void Seeked(qlonglong Position);

  private:
    Mpris &mpris;
};

} // namespace mediabus
