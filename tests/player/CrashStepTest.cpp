// Every save of the program, stopped dead at each of its steps: after each
// counted call (each write, the sync of the file and of the folder, the link
// and the rename) and at a spread of byte offsets. A child process does the
// save with CrashStep preloaded, which kills it there with SIGKILL; reading
// afterwards must give exactly the old or exactly the new file, every other
// file untouched, and the next start leaves no temporary file behind.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "SaveKinds.h"

using namespace playertest;
using playertest::saves;

namespace
{

const char KindVariable[] = "LIRANDEL_CRASH_KIND";
const char FolderVariable[] = "LIRANDEL_CRASH_DIR";

struct ChildRun {
    bool killed = false;
    long calls = 0;
    long bytes = 0;
};

// Runs the save in a child; at = {"CRASHSTEP_AT_CALL", "3"} and the like.
ChildRun runChild(const QString &dir, const char *kind, const char *atVariable = nullptr, long at = 0)
{
    QTemporaryDir scratch;
    const QString report = scratch.filePath(QStringLiteral("report"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(KindVariable), QString::fromUtf8(kind));
    env.insert(QString::fromLatin1(FolderVariable), dir);
    env.insert(QStringLiteral("CRASHSTEP_DIR"), dir);
    env.insert(QStringLiteral("CRASHSTEP_REPORT"), report);
    if (atVariable)
        env.insert(QString::fromLatin1(atVariable), QString::number(at));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LIRANDEL_CRASHSTEP_LIB));
    // Under AddressSanitizer the preloaded library comes before its runtime.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=CrashStepChild.DISABLED_Save")});
    child.waitForFinished(60000);
    ChildRun run;
    run.killed = child.exitStatus() == QProcess::CrashExit;
    QFile r(report);
    if (r.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = r.readAll().trimmed().split(' ');
        run.calls = parts.value(0).toLong();
        run.bytes = parts.value(1).toLong();
    }
    if (!run.killed && child.exitCode() != 0)
        ADD_FAILURE() << kind << ": the child failed (exit code " << child.exitCode() << ")";
    return run;
}

} // namespace

// The child: start the program in the folder, then do one save with the cut armed.
TEST(CrashStepChild, DISABLED_Save)
{
    const QString dir = qEnvironmentVariable(FolderVariable);
    const Save *save = saveOf(qEnvironmentVariable(KindVariable));
    ASSERT_TRUE(save && !dir.isEmpty());
    Program program(dir);
    ASSERT_EQ(program.start(), player::Startup::Result::Running);
    auto arm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "crashstep_arm"));
    auto disarm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "crashstep_disarm"));
    ASSERT_TRUE(arm && disarm) << "CrashStep is not preloaded";
    if (save->prepare)
        save->prepare(program);
    arm();
    save->run(program);
    disarm();
}

TEST(CrashStep, EverySaveStoppedAtAnyStepLeavesTheOldOrTheNewFileWhole)
{
    for (const Save &save : saves) {
        const QString target = QString::fromLatin1(save.file);
        const QString beside = save.besideFile();
        const auto namesBut = [](const std::map<QString, QByteArray> &files, const QString &left) {
            QStringList names;
            for (const auto &[name, bytes] : files)
                if (name != left)
                    names.append(name);
            return names;
        };
        // The save run to its end gives the new file and the number of steps.
        ProgramFolder whole;
        writeOldFiles(whole.path());
        const std::map<QString, QByteArray> before = contents(whole.path());
        const ChildRun full = runChild(whole.path(), save.kind);
        ASSERT_FALSE(full.killed) << save.kind;
        const std::map<QString, QByteArray> after = contents(whole.path());
        ASSERT_EQ(namesBut(after, beside), namesBut(before, beside))
            << save.kind << ": the save leaves no file beside its own";
        if (!beside.isEmpty()) {
            ASSERT_NE(after.count(beside), before.count(beside))
                << save.kind << ": the save makes or removes " << beside.toStdString();
        }
        const QByteArray oldBytes = before.at(target);
        const QByteArray newBytes = after.at(target);
        ASSERT_NE(newBytes, oldBytes) << save.kind << ": the save changes its file";
        ASSERT_GE(full.calls, 3) << save.kind << ": at least a write, a sync and a rename count";
        std::printf("crash step: %s: %ld steps, %ld bytes\n", save.kind, full.calls, full.bytes);

        std::vector<std::pair<const char *, long>> cuts;
        for (long n = 1; n <= full.calls; ++n)
            cuts.push_back({"CRASHSTEP_AT_CALL", n});
        for (long k : {0L, 1L, full.bytes / 3, full.bytes / 2, full.bytes - 1})
            if (k >= 0 && k < full.bytes)
                cuts.push_back({"CRASHSTEP_AT_BYTE", k});
        for (const auto &[variable, at] : cuts) {
            SCOPED_TRACE(std::string(save.kind) + ", " + variable + "=" + std::to_string(at));
            ProgramFolder folder;
            writeOldFiles(folder.path());
            const ChildRun cut = runChild(folder.path(), save.kind, variable, at);
            EXPECT_TRUE(cut.killed) << "the child was not stopped";
            // The next start, then what a reader finds.
            {
                Program next(folder);
                EXPECT_EQ(next.start(), player::Startup::Result::Running);
            }
            const std::map<QString, QByteArray> found = contents(folder.path());
            const bool outsideProgramFolder = save.outsideProgramFolder();
            for (const auto &[name, bytes] : found) {
                if (name == target)
                    EXPECT_TRUE(bytes == oldBytes || bytes == newBytes)
                        << name.toStdString() << " is neither old nor new (" << bytes.size() << " bytes)";
                else if (name == beside)
                    EXPECT_EQ(bytes, before.count(name) ? before.at(name) : QByteArray())
                        << name.toStdString();
                else if (before.count(name))
                    EXPECT_EQ(bytes, before.at(name)) << name.toStdString() << " changed";
                else if (!outsideProgramFolder)
                    ADD_FAILURE() << name.toStdString() << " is left behind after the next start";
            }
            EXPECT_EQ(found.count(target), 1u) << "the file is gone";
            for (const auto &[name, bytes] : before) {
                EXPECT_TRUE(name == beside || found.count(name)) << name.toStdString() << " is gone";
            }
            // The file the saved one names (a genre's list) is there: the new
            // file names what the whole save left.
            if (!beside.isEmpty() && found.count(target)) {
                const bool named = (found.at(target) == newBytes) == (after.count(beside) == 1);
                EXPECT_TRUE(!named || found.count(beside)) << beside.toStdString() << " is gone";
            }
        }
    }
}
