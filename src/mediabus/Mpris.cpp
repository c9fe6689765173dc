#include "Mpris.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFileInfo>
#include <QUrl>
#include <cmath>
#include <cstring>

#include "MprisPlayerAdaptor.h" // generated from org.mpris.MediaPlayer2.Player.xml
#include "MprisRootAdaptor.h"   // generated from org.mpris.MediaPlayer2.xml
#include "OutsideFiles.h"
#include "common/Engine.h"
#include "common/Format.h"
#include "player/MainDisplay.h"
#include "player/Monitor.h"
#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/Startup.h"
#include "player/Transport.h"
#include "settings/Options.h"
#include "songlist/FileOpener.h"
#include "songlist/M3uList.h"
#include "songlist/SongList.h"

namespace mediabus
{

using settings::Options;

namespace
{
constexpr qlonglong UsPerSecond = 1000000;
// The volume buttons move 5 at a time over 0..100: at most 20 presses.
constexpr int VolumeSteps = 20;
} // namespace

Mpris::Mpris(const Parts &parts, QObject *parent) : QObject(parent), p(parts), bus(QString())
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    readMetadata();
    announced = playerProperties();

    player::Player &pl = p.player;
    connect(&pl, &player::Player::trackOpened, this, [this] {
        readMetadata();
        refresh();
    });
    connect(&pl, &player::Player::trackClosed, this, [this] {
        readMetadata();
        refresh();
    });
    connect(&pl.monitor(), &player::Monitor::ticked, this, &Mpris::ticked);
    // Every jump of the place, from the window or from the bus, is a Seeked
    // to the peer, with the place asked for (the engine reports what is
    // heard, so the new place shows only after the output's latency).
    connect(&pl.transport(), &player::Transport::seeked, this,
            [this](double seconds) { emit Seeked(qlonglong(std::llround(seconds * double(UsPerSecond)))); });
    // The strip's scroll (every 18 ms), the seek line, the clock and the time
    // labels show nothing a peer reads: they rebuild nothing here.
    connect(&pl.display(), &player::MainDisplay::changed, this,
            [this](player::MainDisplay::Part part, int index) {
                using Part = player::MainDisplay::Part;
                if (part == Part::Strip || part == Part::SeekBar ||
                    (part == Part::Label && (index == 1 || index == 4 || index == 6 || index == 7)))
                    return;
                refresh();
            });
    connect(&pl.options(), &Options::changed, this, &Mpris::refresh);
    connect(&p.songs, &songlist::SongList::entriesReset, this, &Mpris::refresh);
}

Mpris::~Mpris()
{
    if (!name.isEmpty()) {
        bus.unregisterObject(ObjectPath);
        bus.unregisterService(name);
    }
}

QString Mpris::registerOn(QDBusConnection connection, const QString &instanceSuffix)
{
    bus = connection;
    if (!bus.isConnected() || !bus.interface() ||
        !bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return {};
    for (const QString &candidate : {ServiceName, ServiceName + QLatin1Char('.') + instanceSuffix}) {
        const auto reply =
            bus.interface()->registerService(candidate, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            name = candidate;
            return name;
        }
    }
    bus.unregisterObject(ObjectPath);
    return {};
}

// --- values

QStringList Mpris::supportedMimeTypes() const
{
    // The same list as the desktop entry's MimeType.
    return {QStringLiteral("audio/mpeg"),         QStringLiteral("audio/x-wav"),
            QStringLiteral("audio/wav"),          QStringLiteral("audio/x-mpegurl"),
            QStringLiteral("audio/flac"),         QStringLiteral("audio/ogg"),
            QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-opus+ogg")};
}

QString Mpris::playbackStatus() const
{
    if (!p.player.hasTrack())
        return QStringLiteral("Stopped");
    switch (p.player.state().EngineState) {
    case 1:
        return QStringLiteral("Playing");
    case 2:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

QString Mpris::loopStatus() const
{
    const Options &o = p.player.options();
    if (o.isOn(Options::RepeatPlay))
        return QStringLiteral("Track");
    if (o.isOn(Options::TrackPlay))
        return QStringLiteral("Playlist");
    return QStringLiteral("None");
}

void Mpris::setLoopStatus(const QString &status)
{
    // The play-mode menus: one mode at a time, so "Track" or "Playlist" also
    // ends random play, and "None" turns the mode that is on off again.
    const Options &o = p.player.options();
    if (status == QLatin1String("Track") && !o.isOn(Options::RepeatPlay))
        p.sequencer.mSetRepeatPlay();
    else if (status == QLatin1String("Playlist") && !o.isOn(Options::TrackPlay))
        p.sequencer.mSetTrackPlay();
    else if (status == QLatin1String("None")) {
        if (o.isOn(Options::RepeatPlay))
            p.sequencer.mSetRepeatPlay();
        else if (o.isOn(Options::TrackPlay))
            p.sequencer.mSetTrackPlay();
    }
    afterCommand();
}

bool Mpris::shuffle() const
{
    return p.player.options().isOn(Options::RandomPlay);
}

void Mpris::setShuffle(bool on)
{
    if (on != shuffle())
        p.sequencer.mSetRandomPlay();
    afterCommand();
}

double Mpris::rate() const
{
    return p.player.state().playSpeed;
}

void Mpris::setRate(double rate)
{
    // The play speed menus offer 1x, 2x and 3x; other rates are not offered
    // (MinimumRate and MaximumRate bound them).
    const int speed = int(std::lround(rate));
    if (speed >= 1 && speed <= 3 && std::abs(rate - speed) < 1e-6)
        p.player.transport().setPlaySpeed(speed);
    afterCommand();
}

double Mpris::volume() const
{
    return p.player.state().LRDVolumeValue / 100.0;
}

void Mpris::setVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    // The buttons' own steps of 5, pressed until the nearest step is reached.
    const int target = std::clamp(int(std::lround(volume * 20.0)) * 5, 0, 100);
    player::PlayerState &st = p.player.state();
    for (int i = 0; i < VolumeSteps && st.LRDVolumeValue < target; ++i)
        p.player.transport().volumeUp();
    for (int i = 0; i < VolumeSteps && st.LRDVolumeValue > target; ++i)
        p.player.transport().volumeDown();
    afterCommand();
}

qlonglong Mpris::positionUs() const
{
    // The frames the engine reports heard, not the whole seconds of the
    // last state query: a peer's progress bar moves smoothly.
    const player::PlayerState &st = p.player.state();
    common::Engine &engine = p.player.engine();
    if (!p.player.hasTrack() || st.EngineState == 0 || !engine.isLoaded() || st.trackInfo.SamplingRate <= 0)
        return 0;
    const qint64 frames = engine.getPlaySamples();
    return qlonglong(std::llround(double(frames) * double(UsPerSecond) / st.trackInfo.SamplingRate));
}

bool Mpris::canGoNext() const
{
    return p.songs.count() > 0;
}

bool Mpris::canGoPrevious() const
{
    return p.songs.count() > 0;
}

bool Mpris::canPlay() const
{
    return p.player.hasTrack();
}

bool Mpris::canPause() const
{
    return p.player.hasTrack();
}

bool Mpris::canSeek() const
{
    // The seek bar takes a press only while the track plays.
    return p.player.hasTrack() && p.player.state().EngineState == 1;
}

void Mpris::readMetadata()
{
    QVariantMap m;
    if (!p.player.hasTrack()) {
        m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(NoTrack)));
        shownMetadata = m;
        return;
    }
    const QString path = p.player.state().CurrentTrackPath;
    const TrackInfo &info = p.player.state().trackInfo;
    // A track id of its own for every open, so a reopen is a new track too.
    m.insert(QStringLiteral("mpris:trackid"),
             QVariant::fromValue(
                 QDBusObjectPath(QStringLiteral("/org/lirandel/Lirandel/Track/%1").arg(++trackNumber))));
    m.insert(QStringLiteral("mpris:length"), qlonglong(info.TotalSeconds) * UsPerSecond);
    m.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));

    QString title, artist = common::Engine::text(info.ArtistName, sizeof info.ArtistName), album;
    common::Engine &engine = p.player.engine();
    if (const std::optional<TagInfo> tag = engine.getFileTagInfoEX(path)) {
        title = common::Engine::text(tag->Title, sizeof tag->Title);
        if (const QString a = common::Engine::text(tag->Artist, sizeof tag->Artist); !a.isEmpty())
            artist = a;
        album = common::Engine::text(tag->Album, sizeof tag->Album);
    }
    // Without a tag title the title strip shows the file name; so do the controls.
    m.insert(QStringLiteral("xesam:title"), title.isEmpty() ? common::Format::baseName(path) : title);
    if (!artist.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (!album.isEmpty())
        m.insert(QStringLiteral("xesam:album"), album);
    shownMetadata = m;
}

QVariantMap Mpris::playerProperties() const
{
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("LoopStatus"), loopStatus()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Shuffle"), shuffle()},
        {QStringLiteral("Metadata"), shownMetadata},
        {QStringLiteral("Volume"), volume()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanSeek"), canSeek()},
    };
}

void Mpris::refresh()
{
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const QVariant before = announced.value(it.key());
        // Metadata is compared by its track id: it is rebuilt only on an open or close.
        const bool same =
            it.key() == QLatin1String("Metadata")
                ? before.toMap().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>() ==
                          it.value()
                              .toMap()
                              .value(QStringLiteral("mpris:trackid"))
                              .value<QDBusObjectPath>() &&
                      before.toMap().size() == it.value().toMap().size()
                : before == it.value();
        if (!same)
            changed.insert(it.key(), it.value());
    }
    announced = now;
    if (changed.isEmpty() || name.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << PlayerInterface << changed << QStringList();
    bus.send(signal);
}

void Mpris::ticked()
{
    // Most ticks change nothing a peer sees; only the state (a track that
    // ended by itself) is looked for here. Jumps of the place come from the
    // transport's own signal.
    const player::PlayerState &st = p.player.state();
    const bool stateChanged =
        st.EngineState != lastTick.engineState || p.player.hasTrack() != lastTick.hasTrack;
    lastTick = {st.EngineState, p.player.hasTrack()};
    if (stateChanged)
        refresh();
}

void Mpris::afterCommand()
{
    // A command from the bus is no input to the windows: the monitor's next
    // tick is asked for here, as the windows' input asks for it.
    p.player.monitor().hurry();
    refresh();
}

// --- commands

void Mpris::Play()
{
    if (p.player.state().EngineState != 1)
        p.player.transport().playPause();
    afterCommand();
}

void Mpris::Pause()
{
    if (p.player.state().EngineState == 1)
        p.player.transport().playPause();
    afterCommand();
}

void Mpris::PlayPause()
{
    p.player.transport().playPause();
    afterCommand();
}

void Mpris::Stop()
{
    p.player.transport().stop();
    afterCommand();
}

void Mpris::Next()
{
    p.sequencer.next();
    afterCommand();
}

void Mpris::Previous()
{
    p.sequencer.previous();
    afterCommand();
}

void Mpris::Seek(qlonglong offsetUs)
{
    if (!canSeek())
        return;
    const qlonglong target = positionUs() + offsetUs;
    if (target > qlonglong(p.player.totalLength()) * UsPerSecond) {
        Next(); // past the end, as the MPRIS rule says: the next track
        return;
    }
    SetPosition(metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(),
                std::max<qlonglong>(0, target));
}

void Mpris::SetPosition(const QDBusObjectPath &trackId, qlonglong positionUs)
{
    const int scale = p.player.display().record().seekScale;
    if (!canSeek() || trackId != metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>() ||
        positionUs < 0 || positionUs > qlonglong(p.player.totalLength()) * UsPerSecond || scale <= 0)
        return;
    // A press on the seek bar at that place; the transport announces it.
    p.player.transport().seekBarPressedAt(double(positionUs) / double(UsPerSecond));
    afterCommand();
}

void Mpris::OpenUri(const QString &uri)
{
    // Local files only: another scheme would have the player fetch what a
    // peer names, which it never does.
    const QString path = songlist::M3uList::localFile(uri);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isDir() || songlist::M3uList::isPlayList(path))
        p.outside.open({path});
    else if (info.isFile())
        p.opener.openChosen(path);
    afterCommand();
}

void Mpris::Raise()
{
    if (raiseWindow)
        raiseWindow();
}

void Mpris::Quit()
{
    p.startup.exitProgram();
}

} // namespace mediabus
