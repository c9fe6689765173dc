// A full disk for real: the program folder on a small tmpfs of its own (a
// mount namespace made with unshare, as root), filled to the last byte. Every
// save then fails cleanly: its file stays byte-identical, nothing is left
// beside it, the user is told once per kind of save (the counts, written at
// every open, do not tell again), and the player keeps playing.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ProgramFixture.h"
#include "SaveKinds.h"
#include "TestSupport.h"
#include "common/Engine.h"

using namespace playertest;

namespace
{
const char FullFolderVariable[] = "LIRANDEL_FULL_DISK_DIR";
// The exit code of the child's shell when the tmpfs cannot be mounted.
constexpr int NoMount = 77;
} // namespace

// The child, inside its own mount namespace with the tmpfs on the folder.
TEST(FullDiskChild, DISABLED_EverySave)
{
    const QString dir = qEnvironmentVariable(FullFolderVariable);
    ASSERT_FALSE(dir.isEmpty());
    ASSERT_TRUE(QFile::link(testsupport::binDir() + QStringLiteral("/libvbmp3.so"),
                            dir + QStringLiteral("/libvbmp3.so")));
    writeOldFiles(dir);
    // What plays lies outside the full folder, as a user's music does.
    QTemporaryDir music;
    const QString song = music.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(writeSilentWav(song, 600));

    Program program(dir);
    ASSERT_EQ(program.start(), player::Startup::Result::Running);
    program.engine.setOutput("null"); // paced: the track plays on in real time
    program.open(song);
    program.player.transport().playPause();
    int position = 0;
    ASSERT_EQ(program.engine.getState(&position), 1) << "the player plays";

    // Fill the folder's file system to its last byte.
    const QString fillerFile = dir + QStringLiteral("/filler");
    const auto fill = [&] {
        QFile filler(fillerFile);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(64 * 1024, 'f');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1) {
        }
        return true;
    };
    ASSERT_TRUE(fill());
    std::map<QString, QByteArray> before = contents(dir);

    for (const Save &save : saves) {
        SCOPED_TRACE(save.kind);
        if (save.prepare) {
            // What comes before the save had room.
            QFile::remove(fillerFile);
            save.prepare(program);
            ASSERT_TRUE(fill());
            before = contents(dir);
        }
        program.prompts.boxes.clear();
        save.run(program);
        if (save.file == QLatin1String("CntFile.dat"))
            save.run(program); // the next open's count: not told again
        const std::map<QString, QByteArray> after = contents(dir);
        EXPECT_EQ(after.size(), before.size()) << "nothing is left beside the files";
        EXPECT_EQ(after.at(QString::fromLatin1(save.file)), before.at(QString::fromLatin1(save.file)))
            << save.file << " is not byte-identical";
        // The questions before an export are no report of its failure.
        const auto told = std::count_if(
            program.prompts.boxes.begin(), program.prompts.boxes.end(),
            [](const common::MessageBox &b) { return b.icon != common::MessageBox::Icon::Question; });
        EXPECT_EQ(told, save.tells ? 1 : 0) << program.prompts.titles().join(' ').toStdString();
        EXPECT_EQ(program.engine.getState(&position), 1) << "the player keeps playing";
        before = after;
    }
    // With room again the counts tell again at their next failure only.
    QFile::remove(fillerFile);
    program.prompts.boxes.clear();
    saves[2].run(program);
    EXPECT_TRUE(program.prompts.boxes.isEmpty());
    EXPECT_NE(contents(dir).at(QStringLiteral("CntFile.dat")), before.at(QStringLiteral("CntFile.dat")));
    program.player.transport().stop();
}

TEST(FullDisk, EverySaveFailsCleanlyTellsOnceAndThePlayerPlaysOn)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const bool required = qEnvironmentVariableIsSet("LIRANDEL_REQUIRE_FIXTURES");
    if (unshare.isEmpty() || geteuid() != 0) {
        if (required)
            FAIL() << "a tmpfs of its own needs root and unshare (util-linux); CI runs as root";
        GTEST_SKIP() << "mounting a small tmpfs needs root and unshare";
    }
    QTemporaryDir mountPoint;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(FullFolderVariable), mountPoint.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // 1 MB: room for the data files and the engine's link, then filled.
    child.start(unshare,
                {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                 QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                 QStringLiteral("mount -t tmpfs -o size=1m lirandel-full \"$1\" || exit %1; shift; "
                                "exec \"$@\"")
                     .arg(NoMount),
                 QStringLiteral("sh"), mountPoint.path(), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=FullDiskChild.DISABLED_EverySave")});
    ASSERT_TRUE(child.waitForFinished(120000));
    if (child.exitCode() == NoMount) {
        if (required)
            FAIL() << "the tmpfs could not be mounted (a container without CAP_SYS_ADMIN?)";
        GTEST_SKIP() << "the tmpfs could not be mounted here";
    }
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "the child's failures are printed above";
}
