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
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seek(qlonglong offsetUs);
    void setPosition(const QDBusObjectPath &trackId, qlonglong positionUs);
    void openUri(const QString &uri);

    // --- org.mpris.MediaPlayer2
    void raise();
    void quit();

    // Announces the properties that changed since the last announcement.
    void refresh();

  signals:
    // The position jumped (a seek); microseconds.
    void seeked(qlonglong positionUs);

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
