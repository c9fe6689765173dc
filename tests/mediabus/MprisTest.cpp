// The media controls on a private session bus, driven as a peer drives them:
// every method and property through the bus, the signals a peer receives.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMetaProperty>
#include <QUrl>
#include <QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

#include "PrivateBus.h"
#include "ProgramFixture.h"
#include "SignalLog.h"
#include "common/Format.h"
#include "mediabus/Mpris.h"
#include "mediabus/OutsideFiles.h"
#include "mediabus/SingleInstance.h"
#include "player/MainDisplay.h"
#include "player/PlayCounts.h"
#include "player/Transport.h"
#include "songlist/FolderScan.h"

using mediabus::Mpris;
using mediabustest::PrivateBus;
using mediabustest::SignalLog;
using mediabustest::waitFor;
using playertest::Program;
using settings::Options;
using testsupport::ProgramFolder;

namespace
{

const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");

// A value as a peer reads it: containers unpacked into Qt's own types.
QVariant unpack(const QVariant &v)
{
    if (!v.canConvert<QDBusArgument>())
        return v;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentSignature() == QLatin1String("as"))
        return qdbus_cast<QStringList>(arg);
    QVariantMap map = qdbus_cast<QVariantMap>(arg);
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = unpack(it.value());
    return map;
}

// One player in its program folder, on the bus, and a peer that talks to it.
struct Player {
    Player(PrivateBus &bus, const QString &tag)
        : folder(), p(std::make_unique<Program>(folder)),
          service(bus.connect(QStringLiteral("service-") + tag)),
          client(bus.connect(QStringLiteral("client-") + tag))
    {
    }
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    QDBusConnection service, client;
    std::unique_ptr<mediabus::OutsideFiles> outside;
    std::unique_ptr<Mpris> mpris;
    QString name;

    bool start()
    {
        if (p->start() != player::Startup::Result::Running)
            return false;
        outside = std::make_unique<mediabus::OutsideFiles>(p->player, p->songs, p->opener, p->prompts);
        mpris = std::make_unique<Mpris>(
            Mpris::Parts{p->player, p->sequencer, p->startup, p->songs, p->opener, *outside});
        name = mpris->registerOn(service, QStringLiteral("instance") +
                                              mediabus::SingleInstance::folderKey(folder.path()));
        return !name.isEmpty();
    }
    QDBusMessage call(const QString &iface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(name, Mpris::ObjectPath, iface, method);
        m.setArguments(args);
        return client.call(m, QDBus::BlockWithGui, 5000);
    }
    QDBusMessage player(const QString &method, const QVariantList &args = {})
    {
        return call(Mpris::PlayerInterface, method, args);
    }
    QVariant get(const QString &property, const QString &iface = Mpris::PlayerInterface)
    {
        const QDBusMessage r = call(Properties, QStringLiteral("Get"), {iface, property});
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
            return {};
        return unpack(r.arguments().constFirst().value<QDBusVariant>().variant());
    }
    bool set(const QString &property, const QVariant &value)
    {
        const QDBusMessage r =
            call(Properties, QStringLiteral("Set"),
                 {Mpris::PlayerInterface, property, QVariant::fromValue(QDBusVariant(value))});
        return r.type() == QDBusMessage::ReplyMessage;
    }
    QVariantMap metadata() { return get(QStringLiteral("Metadata")).toMap(); }
    QString status() { return get(QStringLiteral("PlaybackStatus")).toString(); }
    QString trackId()
    {
        return metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    }

    // Songs of `seconds` each in the all-songs list, in order.
    QStringList addSongs(const QStringList &names, double seconds = 2)
    {
        QList<songlist::SongEntry> entries;
        QStringList paths;
        for (const QString &n : names) {
            const QString path = folder.file(n);
            testsupport::writeToneWav(path, seconds);
            entries.append(songlist::FolderScan::entryFor(path));
            paths.append(path);
        }
        p->songs.appendEntries(entries);
        return paths;
    }
    // A ten-minute track played in real time, so it stays playing.
    QString openLong()
    {
        const QString path = folder.file(QStringLiteral("long.wav"));
        playertest::writeSilentWav(path, 600);
        p->engine.setOutput("null");
        p->state().CurrentTrackPath = path;
        p->player.mFileReOpen(); // open, play, state query
        return path;
    }
    int positionNear(int seconds) { return playertest::positionNear(p->engine, seconds); }
};

struct MprisTest : ::testing::Test {
    PrivateBus bus;
    std::unique_ptr<Player> one;
    void SetUp() override
    {
        REQUIRE_BUS(bus);
        one = std::make_unique<Player>(bus, QStringLiteral("one"));
        ASSERT_TRUE(one->start());
        ASSERT_EQ(one->name, Mpris::ServiceName);
    }
};

} // namespace

TEST_F(MprisTest, WithoutATrackThePlayerSaysWhoItIsAndThatNothingPlays)
{
    Player &pl = *one;
    EXPECT_EQ(pl.get(QStringLiteral("Identity"), Root).toString(), QStringLiteral("Lirandel"));
    EXPECT_EQ(pl.get(QStringLiteral("DesktopEntry"), Root).toString(), QStringLiteral("lirandel"));
    EXPECT_EQ(pl.get(QStringLiteral("SupportedUriSchemes"), Root).toStringList(), QStringList{"file"});
    EXPECT_EQ(pl.get(QStringLiteral("SupportedMimeTypes"), Root).toStringList(),
              QStringList({"audio/mpeg", "audio/x-wav", "audio/wav", "audio/x-mpegurl", "audio/flac",
                           "audio/ogg", "audio/x-vorbis+ogg", "audio/x-opus+ogg"}));
    EXPECT_TRUE(pl.get(QStringLiteral("CanQuit"), Root).toBool());
    EXPECT_TRUE(pl.get(QStringLiteral("CanRaise"), Root).toBool());
    EXPECT_FALSE(pl.get(QStringLiteral("HasTrackList"), Root).toBool());

    EXPECT_EQ(pl.status(), QStringLiteral("Stopped"));
    EXPECT_EQ(pl.trackId(), Mpris::NoTrack);
    EXPECT_EQ(pl.metadata().size(), 1);
    for (const char *can : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
        EXPECT_FALSE(pl.get(QLatin1String(can)).toBool()) << can;
    EXPECT_TRUE(pl.get(QStringLiteral("CanControl")).toBool());
    EXPECT_EQ(pl.get(QStringLiteral("Position")).toLongLong(), 0);
    EXPECT_EQ(pl.get(QStringLiteral("LoopStatus")).toString(),
              QStringLiteral("Track")); // repeat, as start-up sets it
    EXPECT_DOUBLE_EQ(pl.get(QStringLiteral("Volume")).toDouble(), 1.0);
    // The transport does nothing without a track, and says so by staying put.
    for (const char *m : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
        EXPECT_EQ(pl.player(QLatin1String(m)).type(), QDBusMessage::ReplyMessage) << m;
    EXPECT_EQ(pl.status(), QStringLiteral("Stopped"));
    EXPECT_TRUE(pl.p->prompts.boxes.isEmpty());
}

TEST_F(MprisTest, EveryPropertyHasTheTypeAPeerReadsAndMprisCarriesItUnderItsBusName)
{
    // What desktop media controls rely on: each property's D-Bus type and
    // whether it may be set. The adaptors read and write Mpris's own
    // properties by these names; one Mpris lacked would read as an empty
    // value of the right type, so Mpris's properties are held to the table too.
    const struct {
        const char *iface;
        const char *name;
        const char *type;
        bool writable;
    } declared[] = {
        {"org.mpris.MediaPlayer2", "CanQuit", "b", false},
        {"org.mpris.MediaPlayer2", "Fullscreen", "b", true},
        {"org.mpris.MediaPlayer2", "CanSetFullscreen", "b", false},
        {"org.mpris.MediaPlayer2", "CanRaise", "b", false},
        {"org.mpris.MediaPlayer2", "HasTrackList", "b", false},
        {"org.mpris.MediaPlayer2", "Identity", "s", false},
        {"org.mpris.MediaPlayer2", "DesktopEntry", "s", false},
        {"org.mpris.MediaPlayer2", "SupportedUriSchemes", "as", false},
        {"org.mpris.MediaPlayer2", "SupportedMimeTypes", "as", false},
        {"org.mpris.MediaPlayer2.Player", "PlaybackStatus", "s", false},
        {"org.mpris.MediaPlayer2.Player", "LoopStatus", "s", true},
        {"org.mpris.MediaPlayer2.Player", "Rate", "d", true},
        {"org.mpris.MediaPlayer2.Player", "Shuffle", "b", true},
        {"org.mpris.MediaPlayer2.Player", "Metadata", "a{sv}", false},
        {"org.mpris.MediaPlayer2.Player", "Volume", "d", true},
        {"org.mpris.MediaPlayer2.Player", "Position", "x", false},
        {"org.mpris.MediaPlayer2.Player", "MinimumRate", "d", false},
        {"org.mpris.MediaPlayer2.Player", "MaximumRate", "d", false},
        {"org.mpris.MediaPlayer2.Player", "CanGoNext", "b", false},
        {"org.mpris.MediaPlayer2.Player", "CanGoPrevious", "b", false},
        {"org.mpris.MediaPlayer2.Player", "CanPlay", "b", false},
        {"org.mpris.MediaPlayer2.Player", "CanPause", "b", false},
        {"org.mpris.MediaPlayer2.Player", "CanSeek", "b", false},
        {"org.mpris.MediaPlayer2.Player", "CanControl", "b", false},
    };
    Player &pl = *one;

    // The introspection data a peer reads, property by property.
    const QDBusMessage introspected =
        pl.call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(introspected.type(), QDBusMessage::ReplyMessage);
    QMap<QString, QString> seen; // "interface.name" -> "type access"
    QXmlStreamReader xml(introspected.arguments().value(0).toString());
    QString iface;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("interface"))
            iface = attributes.value(QLatin1String("name")).toString();
        else if (xml.name() == QLatin1String("property") && iface.startsWith(Root))
            seen.insert(iface + QLatin1Char('.') + attributes.value(QLatin1String("name")).toString(),
                        attributes.value(QLatin1String("type")).toString() + QLatin1Char(' ') +
                            attributes.value(QLatin1String("access")).toString());
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(seen.size(), qsizetype(std::size(declared)));

    const QMetaObject &carried = *pl.mpris->metaObject();
    for (const auto &d : declared) {
        const QString name = QLatin1String(d.name);
        SCOPED_TRACE(std::string(d.iface) + "." + d.name);
        EXPECT_EQ(seen.value(QLatin1String(d.iface) + QLatin1Char('.') + name),
                  QLatin1String(d.type) + QLatin1Char(' ') +
                      QLatin1String(d.writable ? "readwrite" : "read"));

        // Read through the bus: the value comes with the declared type.
        const QDBusMessage r = pl.call(Properties, QStringLiteral("Get"), {QLatin1String(d.iface), name});
        ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << r.errorMessage().toStdString();
        const QVariant value = r.arguments().value(0).value<QDBusVariant>().variant();
        const QString signature = value.canConvert<QDBusArgument>()
                                      ? value.value<QDBusArgument>().currentSignature()
                                      : QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
        EXPECT_EQ(signature, QLatin1String(d.type));

        // Carried by Mpris under the same name, with that type.
        const int index = carried.indexOfProperty(d.name);
        ASSERT_GE(index, 0);
        const QMetaProperty property = carried.property(index);
        EXPECT_EQ(QString::fromLatin1(QDBusMetaType::typeToSignature(property.metaType())),
                  QLatin1String(d.type));
        EXPECT_EQ(property.isWritable(), d.writable);
    }
}

TEST_F(MprisTest, OpenUriOpensALocalFileOfAnyNameAsTheOpenCommandDoes)
{
    Player &pl = *one;
    SignalLog log(pl.client, pl.name);
    const QString path = pl.folder.file(QStringLiteral("日本 a,b\"q' #1%.wav"));
    ASSERT_TRUE(testsupport::writeToneWav(path, 3));
    TagInfo tag;
    std::memset(&tag, 0, sizeof tag);
    common::Engine::setText(tag.Title, sizeof tag.Title, QStringLiteral("青い空"));
    common::Engine::setText(tag.Artist, sizeof tag.Artist, QStringLiteral("歌手, \"名\""));
    common::Engine::setText(tag.Album, sizeof tag.Album, QStringLiteral("アルバム"));
    ASSERT_TRUE(pl.p->engine.setTagInfoEX(path, tag, true, true));
    pl.p->engine.setOutput("null");

    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    ASSERT_TRUE(uri.contains(QLatin1String("%25")) && uri.contains(QLatin1String("%E6%97%A5")))
        << uri.toStdString();
    EXPECT_EQ(pl.player(QStringLiteral("OpenUri"), {uri}).type(), QDBusMessage::ReplyMessage);

    EXPECT_EQ(pl.p->state().CurrentTrackPath, path);
    EXPECT_EQ(pl.status(), QStringLiteral("Playing"));
    const QVariantMap m = pl.metadata();
    EXPECT_EQ(m.value(QStringLiteral("xesam:url")).toString(), uri);
    EXPECT_EQ(m.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("青い空"));
    EXPECT_EQ(m.value(QStringLiteral("xesam:artist")).toStringList(),
              QStringList{QStringLiteral("歌手, \"名\"")});
    EXPECT_EQ(m.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("アルバム"));
    EXPECT_EQ(m.value(QStringLiteral("mpris:length")).toLongLong(), 3000000);
    EXPECT_TRUE(pl.trackId().startsWith(QLatin1String("/org/lirandel/Lirandel/Track/")));
    // What the open command does after its dialog: counted, in the recent menus.
    EXPECT_EQ(pl.p->player.counts().count(path), 1);
    EXPECT_EQ(pl.p->recent.fileCaption(0), path);
    // The peer heard of the change without asking.
    ASSERT_TRUE(waitFor([&] { return !log.valuesOf(QStringLiteral("Metadata")).isEmpty(); }));
    EXPECT_TRUE(log.valuesOf(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("Playing")));

    // Other schemes and files that are not there open nothing, and show no box.
    const QString before = pl.trackId();
    for (const QString &other :
         {QStringLiteral("http://example.com/a.mp3"), QStringLiteral("smb://host/a.mp3"),
          QStringLiteral("file://otherhost") + path,
          QUrl::fromLocalFile(pl.folder.file(QStringLiteral("gone.mp3"))).toString(),
          QStringLiteral("not a uri")})
        pl.player(QStringLiteral("OpenUri"), {other});
    EXPECT_EQ(pl.trackId(), before);
    EXPECT_EQ(pl.p->state().CurrentTrackPath, path);
    EXPECT_TRUE(pl.p->prompts.boxes.isEmpty());
}

TEST_F(MprisTest, TheTransportMethodsRunTheButtonsAndThePeerHearsEachState)
{
    Player &pl = *one;
    SignalLog log(pl.client, pl.name);
    pl.openLong();
    const struct {
        const char *method;
        const char *status;
        int engineState;
    } steps[] = {
        {"Play", "Playing", 1}, {"Pause", "Paused", 2},     {"Pause", "Paused", 2},
        {"Play", "Playing", 1}, {"PlayPause", "Paused", 2}, {"PlayPause", "Playing", 1},
        {"Stop", "Stopped", 0}, {"Play", "Playing", 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.method);
        EXPECT_EQ(pl.player(QLatin1String(s.method)).type(), QDBusMessage::ReplyMessage);
        EXPECT_EQ(pl.status(), QLatin1String(s.status));
        EXPECT_EQ(pl.p->state().EngineState, s.engineState);
        int position = 0;
        EXPECT_EQ(pl.p->engine.getState(&position), s.engineState);
    }
    // Stop is the stop command: sequencing ends with it.
    pl.player(QStringLiteral("Stop"));
    EXPECT_FALSE(pl.p->state().PlayRequested);
    EXPECT_TRUE(waitFor([&] {
        const QVariantList seen = log.valuesOf(QStringLiteral("PlaybackStatus"));
        return seen.size() >= 3 && seen.last() == QStringLiteral("Stopped");
    }));
    const QVariantList seen = log.valuesOf(QStringLiteral("PlaybackStatus"));
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << "announced only when it changed";
}

TEST_F(MprisTest, NextAndPreviousWalkTheSongListAndCountEachPlay)
{
    Player &pl = *one;
    const QStringList paths =
        pl.addSongs({QStringLiteral("a.wav"), QStringLiteral("b, \"x\".wav"), QStringLiteral("c 曲.wav")});
    EXPECT_TRUE(pl.get(QStringLiteral("CanGoNext")).toBool());
    EXPECT_TRUE(pl.get(QStringLiteral("CanGoPrevious")).toBool());
    const struct {
        const char *method;
        int entry;
    } steps[] = {{"Next", 0}, {"Next", 1}, {"Next", 2}, {"Next", 0}, {"Previous", 2}, {"Previous", 1}};
    QStringList ids;
    for (const auto &s : steps) {
        SCOPED_TRACE(s.method);
        pl.player(QLatin1String(s.method));
        EXPECT_EQ(pl.p->songs.selectedIndex(), s.entry);
        EXPECT_EQ(pl.metadata().value(QStringLiteral("xesam:url")).toString(),
                  QUrl::fromLocalFile(paths[s.entry]).toString(QUrl::FullyEncoded));
        EXPECT_TRUE(pl.p->state().PlayRequested);
        ids.append(pl.trackId());
    }
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "every open is a track of its own";
    EXPECT_EQ(pl.p->player.counts().count(paths[0]), 2);
    EXPECT_EQ(pl.p->player.counts().count(paths[1]), 2);
    EXPECT_EQ(pl.p->player.counts().count(paths[2]), 2);
    // The wrap options are the buttons' too: without them the ends stop.
    pl.p->sequencer.mSetEndMusicFastReturn();
    pl.p->songs.SelectEntry(2);
    pl.player(QStringLiteral("Next"));
    EXPECT_EQ(pl.status(), QStringLiteral("Stopped"));
}

TEST_F(MprisTest, SeekAndSetPositionPressTheSeekBar)
{
    Player &pl = *one;
    SignalLog log(pl.client, pl.name);
    pl.openLong();
    ASSERT_EQ(pl.status(), QStringLiteral("Playing"));
    ASSERT_TRUE(pl.get(QStringLiteral("CanSeek")).toBool());
    const QDBusObjectPath id(pl.trackId());

    pl.player(QStringLiteral("SetPosition"), {QVariant::fromValue(id), qlonglong(300) * 1000000});
    EXPECT_NEAR(pl.positionNear(300), 300, 1);
    ASSERT_TRUE(waitFor([&] { return !log.seeks.isEmpty(); }));
    EXPECT_EQ(log.seeks.constLast(), qlonglong(300) * 1000000);
    pl.p->player.monitor().tick();
    EXPECT_NEAR(pl.get(QStringLiteral("Position")).toLongLong() / 1000000, 300, 1);

    pl.player(QStringLiteral("Seek"), {qlonglong(-100) * 1000000});
    EXPECT_NEAR(pl.positionNear(200), 200, 1);
    pl.p->player.monitor().tick();

    // A jump made in the window (the back button) is a seek to the peer too.
    ASSERT_TRUE(waitFor([&] { return log.seeks.size() == 2; })); // the two seeks of the controls
    pl.p->player.transport().back();
    pl.positionNear(195);
    pl.p->player.monitor().tick();
    ASSERT_TRUE(waitFor([&] { return log.seeks.size() == 3; }));
    EXPECT_NEAR(double(log.seeks.constLast()) / 1000000, 195, 1);
    pl.player(QStringLiteral("SetPosition"), {QVariant::fromValue(id), qlonglong(200) * 1000000});
    EXPECT_NEAR(pl.positionNear(200), 200, 1);
    pl.p->player.monitor().tick();

    // Another track's id, a place past the end or before the start: no seek.
    const struct {
        QDBusObjectPath track;
        qlonglong us;
    } ignored[] = {{QDBusObjectPath(QStringLiteral("/org/lirandel/Lirandel/Track/999")), 100LL * 1000000},
                   {id, 601LL * 1000000},
                   {id, -1}};
    // A seek of the controls is announced (Seeked, with the place asked for)
    // before their call returns, and the bus keeps the order of what the player
    // sends: once a later call has its answer, a seek would have been heard.
    const auto noSeekHeard = [&](const char *what) {
        const qsizetype before = log.seeks.size();
        pl.get(QStringLiteral("Position"));
        QCoreApplication::processEvents();
        // (A tick may report the place it finds, never the one asked for.)
        for (qsizetype i = before; i < log.seeks.size(); ++i)
            EXPECT_NEAR(double(log.seeks[i]) / 1000000, 200, 2) << what;
        EXPECT_NEAR(pl.positionNear(200), 200, 2) << what;
    };
    for (const auto &c : ignored) {
        pl.player(QStringLiteral("SetPosition"), {QVariant::fromValue(c.track), c.us});
        noSeekHeard("an ignored SetPosition");
    }

    // Paused, the seek bar takes no press: nor do the controls.
    pl.player(QStringLiteral("Pause"));
    EXPECT_FALSE(pl.get(QStringLiteral("CanSeek")).toBool());
    pl.player(QStringLiteral("SetPosition"), {QVariant::fromValue(id), qlonglong(50) * 1000000});
    noSeekHeard("a SetPosition while paused");

    // A seek past the end is the next track.
    const QStringList songs = pl.addSongs({QStringLiteral("next.wav")});
    pl.player(QStringLiteral("Play"));
    pl.player(QStringLiteral("Seek"), {qlonglong(1000) * 1000000});
    EXPECT_EQ(pl.p->state().CurrentTrackPath, songs[0]);
}

TEST_F(MprisTest, PositionIsTheHeardPlaceInMicrosecondsAndEveryJumpIsAnnounced)
{
    Player &pl = *one;
    SignalLog log(pl.client, pl.name);
    pl.openLong();
    ASSERT_EQ(pl.status(), QStringLiteral("Playing"));
    pl.p->player.monitor().tick(); // the monitor's tick sees the new state, as the running one does
    // Opening and playing are announced: the track, its state, that it seeks.
    ASSERT_TRUE(waitFor([&] {
        return !log.valuesOf(QStringLiteral("Metadata")).isEmpty() &&
               log.valuesOf(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("Playing")) &&
               log.valuesOf(QStringLiteral("CanSeek")).contains(true);
    }));
    const QDBusObjectPath id(pl.trackId());

    // A place between two whole seconds. The engine reports what is heard:
    // the new place shows after the output's latency, and the track plays on
    // in real time, so the first place read after the jump lies between the
    // place asked for and that place plus the time the calls took.
    QElapsedTimer took;
    took.start();
    pl.player(QStringLiteral("SetPosition"), {QVariant::fromValue(id), qlonglong(12300000)});
    ASSERT_TRUE(waitFor([&] { return !log.seeks.isEmpty(); }));
    EXPECT_EQ(log.seeks.constLast(), qlonglong(12300000));
    qlonglong first = 0;
    ASSERT_TRUE(
        waitFor([&] { return (first = pl.get(QStringLiteral("Position")).toLongLong()) >= 12000000; }));
    const double upTo = 12.3 + double(took.elapsed()) / 1000.0;
    EXPECT_GE(double(first) / 1e6, 12.3 - 0.05);
    EXPECT_LE(double(first) / 1e6, upTo + 0.05);
    // Paused, the place holds still; it is the engine's heard frame, exactly.
    pl.player(QStringLiteral("Pause"));
    const qlonglong paused = pl.get(QStringLiteral("Position")).toLongLong();
    EXPECT_EQ(pl.get(QStringLiteral("Position")).toLongLong(), paused);
    EXPECT_EQ(paused, qlonglong(std::llround(double(pl.p->engine.getPlaySamples()) * 1e6 /
                                             pl.p->state().trackInfo.SamplingRate)));
    EXPECT_GE(paused, first);
    ASSERT_TRUE(waitFor([&] {
        return log.valuesOf(QStringLiteral("PlaybackStatus")).contains(QStringLiteral("Paused")) &&
               log.valuesOf(QStringLiteral("CanSeek")).contains(false);
    }));

    // Seek is relative to that place, to the microsecond.
    pl.player(QStringLiteral("Play"));
    took.restart();
    const qlonglong from = pl.get(QStringLiteral("Position")).toLongLong();
    pl.player(QStringLiteral("Seek"), {qlonglong(2500000)});
    ASSERT_TRUE(waitFor([&] { return log.seeks.size() == 2; }));
    EXPECT_GE(log.seeks.constLast(), from + 2500000 - 1);
    EXPECT_LE(log.seeks.constLast(), from + 2500000 + took.elapsed() * 1000 + 50000);
    // The window's buttons and its seek bar are jumps to the peer too.
    pl.p->state().EngineState = pl.p->engine.getState(&pl.p->state().PlayPosition);
    pl.p->player.transport().forward();
    ASSERT_TRUE(waitFor([&] { return log.seeks.size() == 3; }));
    EXPECT_EQ(log.seeks.constLast(), qlonglong(pl.p->state().PlayPosition + 5) * 1000000);
    pl.p->player.transport().seekBarPressed(true, 30, 600);
    ASSERT_TRUE(waitFor([&] { return log.seeks.size() == 4; }));
    EXPECT_EQ(log.seeks.constLast(), qlonglong(30) * 1000000);

    // Closing the track: no track, nothing to seek, announced.
    pl.p->options.setOn(Options::FileClseMsg, false);
    pl.p->player.mFileClose();
    ASSERT_TRUE(waitFor([&] {
        const QVariantList tracks = log.valuesOf(QStringLiteral("Metadata"));
        return !tracks.isEmpty() && unpack(tracks.constLast())
                                            .toMap()
                                            .value(QStringLiteral("mpris:trackid"))
                                            .value<QDBusObjectPath>()
                                            .path() == Mpris::NoTrack;
    }));
    EXPECT_EQ(log.valuesOf(QStringLiteral("CanSeek")).constLast(), QVariant(false));
    EXPECT_EQ(pl.get(QStringLiteral("Position")).toLongLong(), 0);
}

TEST_F(MprisTest, WritablePropertiesRunTheirMenusAndButtons)
{
    Player &pl = *one;
    SignalLog log(pl.client, pl.name);
    const player::MainDisplay &d = pl.p->player.display();

    // Volume: the buttons' steps of 5, the image and tooltips with them.
    const struct {
        double volume;
        int value;
    } volumes[] = {{0.5, 50}, {0.33, 35}, {0.0, 0}, {-3.0, 0}, {1.0, 100}, {7.0, 100}, {0.72, 70}};
    for (const auto &v : volumes) {
        SCOPED_TRACE(v.volume);
        EXPECT_TRUE(pl.set(QStringLiteral("Volume"), v.volume));
        EXPECT_EQ(pl.p->state().LRDVolumeValue, v.value);
        EXPECT_EQ(d.record().volumeOffset, (100 - v.value) * 6 / 5);
        EXPECT_EQ(d.record().image4ToolTip, QString::number(v.value));
        EXPECT_DOUBLE_EQ(pl.get(QStringLiteral("Volume")).toDouble(), v.value / 100.0);
    }
    // Muted, the value moves and the sound stays silent, as with the buttons.
    pl.p->player.transport().setMuted(true);
    pl.set(QStringLiteral("Volume"), 0.4);
    EXPECT_EQ(pl.p->state().LRDVolumeValue, 40);
    EXPECT_TRUE(pl.p->state().VolumeMuted);

    // The play modes: one at a time, as the menus keep them.
    const Options &o = pl.p->options;
    const struct {
        const char *property;
        QVariant value;
        const char *loop;
        bool shuffle;
    } modes[] = {
        {"LoopStatus", QStringLiteral("Playlist"), "Playlist", false},
        {"Shuffle", true, "None", true},
        {"LoopStatus", QStringLiteral("Track"), "Track", false},
        {"LoopStatus", QStringLiteral("Track"), "Track", false},
        {"LoopStatus", QStringLiteral("None"), "None", false},
        {"Shuffle", false, "None", false},
        {"LoopStatus", QStringLiteral("Sideways"), "None", false},
    };
    for (const auto &m : modes) {
        SCOPED_TRACE(std::string(m.property) + "=" + m.value.toString().toStdString());
        pl.set(QLatin1String(m.property), m.value);
        EXPECT_EQ(pl.get(QStringLiteral("LoopStatus")).toString(), QLatin1String(m.loop));
        EXPECT_EQ(pl.get(QStringLiteral("Shuffle")).toBool(), m.shuffle);
        EXPECT_EQ(o.isOn(Options::RepeatPlay), QLatin1String(m.loop) == QLatin1String("Track"));
        EXPECT_EQ(o.isOn(Options::TrackPlay), QLatin1String(m.loop) == QLatin1String("Playlist"));
        EXPECT_EQ(o.isOn(Options::RandomPlay), m.shuffle);
        // Exactly the indicator of the mode that is on.
        EXPECT_EQ(d.record().indicator[player::MainDisplay::Image3], m.shuffle);
    }

    // Rate: the play speed menus, 1x to 3x.
    const struct {
        double rate;
        int speed;
    } rates[] = {{2.0, 2}, {1.5, 2}, {3.0, 3}, {0.5, 3}, {1.0, 1}};
    for (const auto &r : rates) {
        pl.set(QStringLiteral("Rate"), r.rate);
        EXPECT_EQ(pl.p->state().playSpeed, r.speed) << r.rate;
        EXPECT_DOUBLE_EQ(pl.get(QStringLiteral("Rate")).toDouble(), r.speed);
    }
    EXPECT_DOUBLE_EQ(pl.get(QStringLiteral("MaximumRate")).toDouble(), 3.0);

    // A change made in the window reaches the peer too.
    log.changes.clear();
    pl.p->sequencer.mSetTrackPlay();
    ASSERT_TRUE(waitFor([&] { return !log.valuesOf(QStringLiteral("LoopStatus")).isEmpty(); }));
    EXPECT_EQ(log.valuesOf(QStringLiteral("LoopStatus")).constLast(), QStringLiteral("Playlist"));
}

TEST_F(MprisTest, RaiseShowsTheWindowAndQuitIsTheExitItem)
{
    Player &pl = *one;
    int raised = 0;
    pl.mpris->raiseWindow = [&raised] { ++raised; };
    pl.call(Root, QStringLiteral("Raise"));
    EXPECT_EQ(raised, 1);
    pl.p->options.setOn(Options::AppEndSave, true);
    pl.p->settings.LRDVolumeValue = 0;
    pl.call(Root, QStringLiteral("Quit"));
    EXPECT_TRUE(pl.p->startup.exited());
    EXPECT_TRUE(pl.folder.read(QStringLiteral("Setting.ini")).contains("LRDVolumeValue=100"));
}

TEST_F(MprisTest, APlayerOfAnotherFolderTakesItsOwnInstanceName)
{
    Player two(bus, QStringLiteral("two"));
    ASSERT_TRUE(two.start());
    EXPECT_EQ(two.name, Mpris::ServiceName + QStringLiteral(".instance") +
                            mediabus::SingleInstance::folderKey(two.folder.path()));
    EXPECT_NE(mediabus::SingleInstance::folderKey(two.folder.path()),
              mediabus::SingleInstance::folderKey(one->folder.path()));
    // Each answers for its own folder's player.
    const QString path = two.folder.file(QStringLiteral("only-two.wav"));
    testsupport::writeToneWav(path, 2);
    two.player(QStringLiteral("OpenUri"), {QUrl::fromLocalFile(path).toString()});
    EXPECT_EQ(two.status(), QStringLiteral("Playing"));
    EXPECT_EQ(one->status(), QStringLiteral("Stopped"));
    EXPECT_EQ(one->trackId(), Mpris::NoTrack);
}
