// One player over one program folder: claims on a private session bus, and a
// second start of the real program handing its files to the first.
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#include "AsUser.h"
#include "PrivateBus.h"
#include "ProgramFixture.h"
#include "mediabus/OutsideFiles.h"
#include "mediabus/SingleInstance.h"
#include "songlist/ListFile.h"

using mediabus::SingleInstance;

namespace mediabus
{
// Readable claims in test failures.
inline void PrintTo(SingleInstance::Claim claim, std::ostream *os)
{
    *os << (claim == SingleInstance::Claim::First     ? "First"
            : claim == SingleInstance::Claim::Running ? "Running"
                                                      : "Locked");
}
} // namespace mediabus
using mediabustest::PrivateBus;
using mediabustest::waitFor;
using playertest::Program;
using testsupport::ProgramFolder;
using Claim = SingleInstance::Claim;

namespace
{

struct HandOverTest : ::testing::Test {
    PrivateBus bus;
    void SetUp() override { REQUIRE_BUS(bus); }
};

// The built program copied into the folder, so that the folder is its program
// folder (a link would lead back to the build's own).
QString copyProgram(const ProgramFolder &folder)
{
    const QString target = folder.file(QStringLiteral("lirandel"));
    QFile::copy(QStringLiteral(LIRANDEL_PROGRAM), target);
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    return target;
}

// The program started by the test runs on the test's bus, without a screen.
void onBus(QProcess &process, const PrivateBus &bus)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
}

const char HoldDirVariable[] = "LIRANDEL_HOLD_DIR";
const char HoldBusVariable[] = "LIRANDEL_HOLD_BUS";

// A player of the folder in a process of its own (HoldsTheFolder below), on
// the test's bus or on none.
class Holder
{
  public:
    bool start(const QString &dir, const QString &busAddress)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(HoldDirVariable), dir);
        env.insert(QString::fromLatin1(HoldBusVariable), busAddress);
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_also_run_disabled_tests"),
                       QStringLiteral("--gtest_filter=SingleInstanceChild.DISABLED_HoldsTheFolder")});
        QByteArray said;
        while (!said.contains("held\n") && process.waitForReadyRead(10000))
            said += process.readAllStandardOutput();
        return said.contains("held\n");
    }
    ~Holder()
    {
        process.closeWriteChannel(); // the holder's cue to end
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(1000);
    }

  private:
    QProcess process;
};

} // namespace

// The child of the table below: claims the folder, says so and holds it until
// its input ends.
TEST(SingleInstanceChild, DISABLED_HoldsTheFolder)
{
    const QString dir = qEnvironmentVariable(HoldDirVariable);
    const QString address = qEnvironmentVariable(HoldBusVariable);
    ASSERT_FALSE(dir.isEmpty());
    QDBusConnection bus = address.isEmpty()
                              ? QDBusConnection(QStringLiteral("no bus"))
                              : QDBusConnection::connectToBus(address, QStringLiteral("holder"));
    SingleInstance holder(dir, bus);
    ASSERT_EQ(holder.claim(), Claim::First);
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
}

// Only a live player keeps a start out: a lock file that a crash, a power cut
// or a full disk left empty, half written or naming a process that holds
// nothing leaves the folder free, on the bus and off it.
TEST_F(HandOverTest, OnlyALivePlayerKeepsTheFolderWhateverTheLockFileHolds)
{
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));
    const auto record = [](qint64 pid) {
        return QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n';
    };
    // Older players held the folder with a QLockFile of their own making.
    enum class Held { No, OffBus, OnBus, ByAnOlderPlayer };
    struct Case {
        const char *left;
        bool exists;
        QByteArray bytes;
        Held held;
        Claim onBus;
        Claim offBus;
    };
    const Case cases[] = {
        {"no lock file", false, {}, Held::No, Claim::First, Claim::First},
        {"an empty lock file", true, {}, Held::No, Claim::First, Claim::First},
        {"a lock file cut short", true, record(deadPid).left(3), Held::No, Claim::First, Claim::First},
        {"garbage", true, QByteArray("\0\xff\xfe lock?\r\n\n\n", 13), Held::No, Claim::First, Claim::First},
        {"a dead process", true, record(deadPid), Held::No, Claim::First, Claim::First},
        // Its number given again to a live process that holds nothing (after a
        // restart, say a player of another folder).
        {"a live process that holds nothing", true, record(QCoreApplication::applicationPid()), Held::No,
         Claim::First, Claim::First},
        {"a player on no bus", false, {}, Held::OffBus, Claim::Locked, Claim::Locked},
        {"a player on the bus", false, {}, Held::OnBus, Claim::Running, Claim::Locked},
        {"an older player", false, {}, Held::ByAnOlderPlayer, Claim::Locked, Claim::Locked},
    };
    int connections = 0;
    for (const Case &c : cases) {
        for (const bool onBus : {true, false}) {
            SCOPED_TRACE(std::string(c.left) + (onBus ? ", on the bus" : ", without a bus"));
            ProgramFolder folder;
            const QString lockFile = folder.file(SingleInstance::LockFileName);
            if (c.exists)
                folder.write(SingleInstance::LockFileName, c.bytes);
            Holder holder;
            QLockFile older(lockFile);
            if (c.held == Held::ByAnOlderPlayer) {
                older.setStaleLockTime(0);
                ASSERT_TRUE(older.tryLock(0));
            } else if (c.held != Held::No) {
                ASSERT_TRUE(holder.start(folder.path(), c.held == Held::OnBus ? bus.address() : QString()));
            }
            const auto connection = [&] {
                return bus.connect(QStringLiteral("claim %1").arg(++connections));
            };
            auto instance = std::make_unique<SingleInstance>(
                folder.path(), onBus ? connection() : QDBusConnection(QStringLiteral("no bus")));
            EXPECT_EQ(instance->claim(), onBus ? c.onBus : c.offBus);
            if (c.held != Held::No)
                continue;
            // The folder is this player's now: a second start is kept out,
            // and the end lets the folder go.
            SingleInstance second(folder.path(), QDBusConnection(QStringLiteral("no bus")));
            EXPECT_EQ(second.claim(), Claim::Locked);
            instance.reset();
            EXPECT_FALSE(QFile::exists(lockFile));
        }
    }
}

// A lock file the user may not write (made read-only, or left by a run as
// another user) that no one holds keeps no one out either: a lock needs no
// writing.
TEST(SingleInstanceLock, AReadOnlyLockFileThatNoOneHoldsIsNoLock)
{
    if (testsupport::rerunAsUser())
        return;
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(gone.waitForStarted(5000));
    const QByteArray deadPid = QByteArray::number(gone.processId());
    ASSERT_TRUE(gone.waitForFinished(5000));
    ProgramFolder folder;
    const QString lockFile = folder.file(SingleInstance::LockFileName);
    folder.write(SingleInstance::LockFileName,
                 deadPid + "\nlirandel\n" + QSysInfo::machineHostName().toUtf8());
    ASSERT_TRUE(QFile::setPermissions(lockFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    auto first = std::make_unique<SingleInstance>(folder.path(), QDBusConnection(QStringLiteral("no bus")));
    EXPECT_EQ(first->claim(), Claim::First);
    SingleInstance second(folder.path(), QDBusConnection(QStringLiteral("no bus")));
    EXPECT_EQ(second.claim(), Claim::Locked);
    first.reset();
    EXPECT_FALSE(QFile::exists(lockFile));
}

TEST_F(HandOverTest, OneFolderHasOnePlayerAndTwoFoldersTwo)
{
    ProgramFolder a, b;
    auto first = std::make_unique<SingleInstance>(a.path(), bus.connect(QStringLiteral("a1")));
    EXPECT_EQ(first->claim(), Claim::First);
    EXPECT_TRUE(QFile::exists(a.file(SingleInstance::LockFileName)));
    SingleInstance second(a.path(), bus.connect(QStringLiteral("a2")));
    EXPECT_EQ(second.claim(), Claim::Running);
    // Without the bus the lock file still keeps a second player out.
    SingleInstance offBus(a.path(), QDBusConnection(QStringLiteral("no bus")));
    EXPECT_EQ(offBus.claim(), Claim::Locked);
    // The same folder by another name (a link to it) is the same folder.
    const QString link = b.file(QStringLiteral("link to a"));
    ASSERT_TRUE(QFile::link(a.path(), link));
    EXPECT_EQ(SingleInstance::folderKey(link), SingleInstance::folderKey(a.path()));
    SingleInstance viaLink(link, bus.connect(QStringLiteral("a3")));
    EXPECT_EQ(viaLink.claim(), Claim::Running);
    // Another folder has a player of its own.
    SingleInstance other(b.path(), bus.connect(QStringLiteral("b1")));
    EXPECT_EQ(other.claim(), Claim::First);
    // When the first ends, the folder is free again.
    first.reset();
    EXPECT_FALSE(QFile::exists(a.file(SingleInstance::LockFileName)));
    SingleInstance again(a.path(), bus.connect(QStringLiteral("a4")));
    EXPECT_EQ(again.claim(), Claim::First);
}

TEST_F(HandOverTest, ASecondStartHandsItsFilesToTheRunningPlayerAndEndsWithZero)
{
    ProgramFolder folder;
    Program p(folder);
    ASSERT_EQ(p.start(), player::Startup::Result::Running);
    mediabus::OutsideFiles outside(p.player, p.songs, p.opener, p.prompts);
    SingleInstance instance(folder.path(), bus.connect(QStringLiteral("first")));
    ASSERT_EQ(instance.claim(), Claim::First);
    int raised = 0;
    QObject::connect(&instance, &SingleInstance::openRequested, &outside, &mediabus::OutsideFiles::open);
    QObject::connect(&instance, &SingleInstance::raiseRequested, [&raised] { ++raised; });
    instance.ready();

    // Names with blanks, commas, quotes, Japanese and a line break; a folder;
    // an m3u list; all given relative to the second start's own folder.
    QDir(folder.path()).mkpath(QStringLiteral("work/アルバム"));
    const QString work = folder.file(QStringLiteral("work"));
    const QStringList names{QStringLiteral("曲 1, \"q\" '1'.wav"), QStringLiteral("アルバム/b.wav"),
                            QStringLiteral("アルバム/a.WAV"), QStringLiteral("in list.mp2.wav"),
                            QStringLiteral("line\nbreak.wav")};
    for (const QString &n : names)
        ASSERT_TRUE(testsupport::writeToneWav(QDir(work).filePath(n), 1));
    folder.write(QStringLiteral("work/アルバム/notes.txt"), "not a song");
    folder.write(QStringLiteral("work/list.m3u"),
                 "#EXTM3U\r\n#EXTINF:1,x\r\nin list.mp2.wav\r\nmissing.wav\r\n"
                 "http://example.com/stream.mp3\r\n");
    const QString program = copyProgram(folder);

    QProcess second;
    onBus(second, bus);
    second.setWorkingDirectory(work);
    second.start(program, {names[0], QStringLiteral("アルバム"), QStringLiteral("list.m3u"), names[4]});
    ASSERT_TRUE(second.waitForStarted(5000));
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    // The first song plays; every song joins the all-songs list, in order,
    // and is in AllList.dat at once; the folder's text file and the list's
    // missing entry and address are left out.
    const QString firstSong = QDir(work).filePath(names[0]);
    ASSERT_TRUE(waitFor([&] { return p.songs.count() > 0; }));
    EXPECT_EQ(p.state().CurrentTrackPath, firstSong);
    EXPECT_TRUE(p.state().PlayRequested);
    const QStringList expected{firstSong, QDir(work).filePath(names[2]), QDir(work).filePath(names[1]),
                               QDir(work).filePath(names[3])};
    EXPECT_EQ(p.songs.paths(), expected);
    QStringList stored;
    for (const auto &e : songlist::ListFile::read(folder.file(QStringLiteral("AllList.dat")), 100).entries)
        stored.append(e.path);
    EXPECT_EQ(stored, expected);
    // The song with a line break cannot be kept in a list file, and the user is told.
    EXPECT_TRUE(p.prompts.titles().contains(QStringLiteral("リスト登録警告")));
    EXPECT_EQ(raised, 0);

    // Without files a second start only brings the running window forward.
    second.start(program, {});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return raised == 1; }));
    EXPECT_EQ(p.songs.count(), expected.size());
}

TEST_F(HandOverTest, RequestsBeforeTheStartAreKeptUntilItEndsAndRelativePathsAreIgnored)
{
    ProgramFolder folder;
    SingleInstance instance(folder.path(), bus.connect(QStringLiteral("early")));
    ASSERT_EQ(instance.claim(), Claim::First);
    QList<QStringList> opened;
    int raised = 0;
    QObject::connect(&instance, &SingleInstance::openRequested,
                     [&](const QStringList &p) { opened.append(p); });
    QObject::connect(&instance, &SingleInstance::raiseRequested, [&] { ++raised; });
    instance.receiveOpen({QStringLiteral("/music/a.mp3"), QStringLiteral("relative.mp3"), QString()});
    instance.receiveRaise();
    instance.receiveOpen({QStringLiteral("only/relative.mp3")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()); // start-up is still running
    instance.ready();
    EXPECT_EQ(opened, QList<QStringList>{QStringList{QStringLiteral("/music/a.mp3")}});
    EXPECT_EQ(raised, 1);
}

TEST_F(HandOverTest, APlayerThatCrashedLeavesNoLockBehind)
{
    ProgramFolder folder;
    const QString program = copyProgram(folder);
    QProcess crashed;
    onBus(crashed, bus);
    crashed.start(program, {});
    ASSERT_TRUE(crashed.waitForStarted(5000));
    // Held once it names its process (the file is made first, then written).
    ASSERT_TRUE(waitFor([&] { return QFileInfo(folder.file(SingleInstance::LockFileName)).size() > 0; }));
    crashed.kill(); // as a crash would end it: the lock file stays
    crashed.waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(folder.file(SingleInstance::LockFileName)));
    // The bus lets the dead player's name go in its own time.
    QDBusConnection after = bus.connect(QStringLiteral("after crash"));
    ASSERT_TRUE(waitFor([&] {
        return !after.interface()
                    ->isServiceRegistered(SingleInstance::folderServiceName(folder.path()))
                    .value();
    }));
    SingleInstance next(folder.path(), after);
    EXPECT_EQ(next.claim(), Claim::First);
}
