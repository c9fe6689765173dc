/*
 * Repeats the running gtest case in a child process that has given up root, and turns the child's
 * exit and output into this process's result. rerunAsUser() takes the one Stage of copied programs
 * and fixtures, points the child's environment at it and hands the prepared QProcess to
 * runCurrentTestIn(). The child reaches rerunAsUser() again inside the same test, but its
 * effective user is no longer root, so it gets false and runs the body. Stage reports trouble
 * through its error text, which must be empty before a child is started.
 */
#include "AsUser.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "common/Engine.h"

namespace testsupport
{

namespace
{

// Set in the child's environment, so a child that is still root (the switch
// of user failed unnoticed) refuses to start another.
constexpr const char *ChildMarker = "LIRANDEL_AS_USER";

// The defaults stand when the system has no passwd entry for the name; 65534 is the usual "nobody"
// id on Linux.
struct Account {
    uid_t uid = 65534;
    gid_t gid = 65534;
};

Account account()
{
    Account a;
    // getpwnam returns storage it owns and may overwrite on a later call, so both ids are copied
    // out here.
    if (const passwd *pw = getpwnam("nobody")) {
        a.uid = pw->pw_uid;
        a.gid = pw->pw_gid;
    }
    return a;
}

// True when others may enter every folder from the root down to path.
bool othersCanEnter(const QString &path)
{
    QDir d(QFileInfo(path).canonicalFilePath());
    if (d.path().isEmpty())
        return false;
    // Climbs from the folder to the root: for /var/tmp it checks /var/tmp, /var and /. One folder
    // without the execute bit for others, such as a home of mode 0700, closes everything below it.
    for (;;) {
        struct stat st {
        };
        if (::stat(QFile::encodeName(d.path()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (d.isRoot())
            return true;
        d.setPath(QFileInfo(d.path()).path());
    }
}

// Mode 0755: the child may read and run the copies but not change them, since root stays their
// owner.
const QFileDevice::Permissions Shared =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// The copies the child runs from, made once per process and removed at its end.
class Stage
{
  public:
    // Failures do not throw; they leave a text in error. The two early returns also leave program
    // empty, so error must be checked before program is used.
    Stage()
    {
        QString base;
        // The first folder that can be entered wins; root's own TMPDIR may lie inside a private
        // folder.
        for (const QString &candidate :
             {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")})
            if (othersCanEnter(candidate)) {
                base = candidate;
                break;
            }
        if (base.isEmpty()) {
            error = QStringLiteral("no temporary folder that %1 can enter (tried TMPDIR, /tmp, /var/tmp)")
                        .arg(unprivilegedUserName());
            return;
        }
        // QTemporaryDir creates its folder with mode 0700, so without the wider mode the child
        // could not reach its own program.
        dir = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("lirandel-as-user-XXXXXX")));
        if (!dir->isValid() || !QFile::setPermissions(dir->path(), Shared)) {
            error = QStringLiteral("cannot make a folder in ") + base;
            return;
        }
        const QDir stage(dir->path());
        const QString exe = QCoreApplication::applicationFilePath();
        program = stage.filePath(QStringLiteral("bin/") + QFileInfo(exe).fileName());
        // QFile::copy makes no folders, so bin must exist before the first copy.
        stage.mkpath(QStringLiteral("bin"));
        copy(exe, program);
        // The engine and the program sit beside the test programs in the build.
        for (const QString &name : {common::Engine::libraryFileName(), QStringLiteral("lirandel")}) {
            const QString from = QDir(binDir()).filePath(name);
            if (QFileInfo::exists(from))
                copy(from, stage.filePath(QStringLiteral("bin/") + name));
        }
        // Without fixtures no such folder is made in the stage, so fixturesDir() is empty in the
        // child as well.
        if (!fixturesDir().isEmpty()) {
            QDirIterator it(fixturesDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString from = it.next();
                // Keeps the layout below the fixtures folder: sub/a.mp3 there becomes
                // fixtures/sub/a.mp3 here.
                const QString to =
                    stage.filePath(QStringLiteral("fixtures/") + QDir(fixturesDir()).relativeFilePath(from));
                stage.mkpath(QFileInfo(to).path());
                copy(from, to);
            }
        }
        // Folders the user owns: its home and its temporary files.
        const Account user = account();
        for (const QString &name : {QStringLiteral("home"), QStringLiteral("tmp")}) {
            stage.mkpath(name);
            // Root has just made these folders, so the child could not write in them until they
            // change owner.
            if (::chown(QFile::encodeName(stage.filePath(name)).constData(), user.uid, user.gid) != 0)
                error = QStringLiteral("cannot give %1 to %2: %3")
                            .arg(stage.filePath(name), unprivilegedUserName(),
                                 QString::fromLocal8Bit(strerror(errno)));
        }
        // Every folder made above is Qt's default 0755 under the umask; make sure.
        QDirIterator folders(stage.path(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (folders.hasNext())
            QFile::setPermissions(folders.next(), Shared);
    }

    QString path() const { return dir ? dir->path() : QString(); }

    // Empty means the stage is ready; a later failure replaces an earlier text.
    QString error;
    QString program;

  private:
    // QFile::copy refuses to overwrite, so an existing target is removed first.
    void copy(const QString &from, const QString &to)
    {
        QFile::remove(to);
        if (!QFile::copy(from, to) || !QFile::setPermissions(to, Shared))
            error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
    }

    std::unique_ptr<QTemporaryDir> dir;
};

// Built on the first call, so a run that never needs a child copies nothing.
Stage &stage()
{
    static Stage s;
    return s;
}

} // namespace

// account() looks the user up by its own literal, so the two names must change together.
QString unprivilegedUserName()
{
    return QStringLiteral("nobody");
}

// Must be called while a test is running, as current_test_info() is null otherwise. The caller
// also has to merge the child's channels, because only one stream is read here.
void runCurrentTestIn(QProcess &child, const QString &program, QStringList arguments, const std::string &who)
{
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name());
    arguments << QStringLiteral("--gtest_filter=") + name;
    child.start(program, arguments);
    // Waits at most 240000 ms, four minutes; false also covers a program that could not be
    // started.
    const bool finished = child.waitForFinished(240000);
    const std::string output = child.readAll().toStdString();
    if (!finished || child.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << name.toStdString() << " did not finish" << who << ":\n" << output;
        return;
    }
    std::printf("---- %s%s\n%s---- end of the run%s\n", name.toUtf8().constData(), who.c_str(),
                output.c_str(), who.c_str());
    std::fflush(stdout);
    if (child.exitCode() == 0 && output.find("[  SKIPPED ] 1 test") != std::string::npos) {
        // GTEST_SKIP returns from the function around it, here the lambda, so the return below is
        // what ends this one.
        [&] { GTEST_SKIP() << "skipped" << who << "; see its output above"; }();
        return;
    }
    // An exit code of 0 is not enough: a filter that matches nothing can also exit with 0, having
    // passed 0 tests.
    if (child.exitCode() != 0 || output.find("[  PASSED  ] 1 test.") == std::string::npos)
        ADD_FAILURE() << name.toStdString() << " failed" << who << "; its output is above";
}

bool rerunAsUser()
{
    if (geteuid() != 0)
        return false;
    // Stops an endless chain of children, each still root and starting the next.
    if (qEnvironmentVariableIsSet(ChildMarker)) {
        ADD_FAILURE() << "still root in the child meant to run as " << unprivilegedUserName().toStdString();
        return true;
    }
    Stage &s = stage();
    if (!s.error.isEmpty()) {
        ADD_FAILURE() << "cannot prepare the run as " << unprivilegedUserName().toStdString() << ": "
                      << s.error.toStdString();
        return true;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QDir dir(s.path());
    env.insert(QStringLiteral("LIRANDEL_BIN_DIR"), dir.filePath(QStringLiteral("bin")));
    env.insert(QStringLiteral("LIRANDEL_FIXTURES_DIR"), dir.filePath(QStringLiteral("fixtures")));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("TMPDIR"), dir.filePath(QStringLiteral("tmp")));
    env.insert(QString::fromLatin1(ChildMarker), unprivilegedUserName());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's, which the user cannot enter

    // Looked up before the fork, as getpwnam is not fit to be called between fork and exec.
    const Account user = account();
    QProcess child;
    child.setProcessEnvironment(env);
    // The parent's current folder may be one the user cannot enter.
    child.setWorkingDirectory(dir.filePath(QStringLiteral("home")));
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The order matters: groups and gid go first, because after setuid the process no longer has
    // the right to change them. _exit skips static destructors, so a failed child does not delete
    // the parent's stage, and its code 127 fails the test.
    child.setChildProcessModifier([user] {
        // Between fork and exec: system calls only.
        if (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0) {
            static const char message[] = "cannot switch to the unprivileged user\n";
            [[maybe_unused]] const auto n = ::write(STDERR_FILENO, message, sizeof message - 1);
            ::_exit(127);
        }
    });
    const std::string who =
        " as " + unprivilegedUserName().toStdString() + " (" + s.program.toStdString() + ")";
    // Lets a DISABLED_ test that was run on purpose in the parent run in the child too.
    runCurrentTestIn(child, s.program, {QStringLiteral("--gtest_also_run_disabled_tests")}, who);
    return true;
}

} // namespace testsupport
