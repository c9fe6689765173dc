// Every data file and the settings file are rewritten through DataFile: a
// write that fails half way (a full disk) must leave the old file whole and
// no scrap beside it. A lowered file-size limit makes the disk "full" for
// this process, which works for root as well (CI runs as root).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AsUser.h"
#include "TestSupport.h"

#include "common/DataFile.h"

using common::DataFile;

namespace
{

// Lowers the soft file-size limit for its lifetime; writes past it fail with
// EFBIG instead of raising SIGXFSZ.
class FullDisk
{
  public:
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    bool active = false;

  private:
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(AtomicWrite, AWriteThatRunsOutOfSpaceKeepsTheOldFileWhole)
{
    const QStringList bigItems(20000, QStringLiteral("/music/a rather long path to a song.mp3"));
    struct Case {
        const char *what;
        std::function<bool(const QString &)> write;
    } cases[] = {
        {"bytes", [](const QString &p) { return DataFile::writeBytes(p, QByteArray(512 * 1024, 'x')); }},
        {"quoted lines", [&](const QString &p) { return DataFile::writeQuotedLines(p, bigItems); }},
        {"lines", [&](const QString &p) { return DataFile::writeLines(p, bigItems); }},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("AllList.dat"));
        ASSERT_TRUE(
            DataFile::writeQuotedLines(path, {QStringLiteral("Blue Sky"), QStringLiteral("/m/b.mp3")}));
        const QByteArray before = readAll(path);
        {
            FullDisk full(64 * 1024);
            ASSERT_TRUE(full.active);
            EXPECT_FALSE(c.write(path)) << c.what << ": a failed write is reported";
        }
        EXPECT_EQ(readAll(path), before) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
            << c.what << ": no temporary file left";
        // With space again the same write goes through.
        EXPECT_TRUE(c.write(path)) << c.what;
        EXPECT_GT(readAll(path).size(), 64 * 1024) << c.what;
    }
}

TEST(AtomicWrite, OnlyWhatASaveCutShortLeftIsRemoved)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        bool stale;
    } files[] = {
        // A save's own temporary files.
        {".lirandel-save.Ab3dE9", true},
        {".lirandel-save.000000", true},
        // The user's files, named as they like, and what older saves left
        // (which cannot be told from a user's copy).
        {"X.dat.backup", false},
        {"AllList.dat.backup", false},
        {"Setting.ini.old123", false},
        {"notes.txt.backup", false},
        {"AllList.dat.Ab3dE9", false},
        {"CListロック.dat.aB1cD2", false},
        {"AllList.dat", false},
        {".lirandel-save.Ab3dE9x", false},
        {".lirandel-save.Ab-dE9", false},
        {".lirandel-save.", false},
        {"x.lirandel-save.Ab3dE9", false},
    };
    for (const auto &f : files) {
        QFile file(dir.filePath(QString::fromUtf8(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own\r\n");
    }
    // A folder of the same form stays, and so does a link (its target is
    // whatever the user pointed it at).
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".lirandel-save.Folder")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("AllList.dat")),
                            dir.filePath(QStringLiteral(".lirandel-save.Linked"))));
    EXPECT_EQ(DataFile::removeStaleRewrites(dir.path()), 2);
    for (const auto &f : files)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromUtf8(f.name))), !f.stale) << f.name;
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".lirandel-save.Folder"))).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral(".lirandel-save.Linked"))).isSymLink());
}

TEST(AtomicWrite, EveryNameAFileCanHaveSavesAndALongerOneSaysWhy)
{
    QTemporaryDir dir;
    const auto nameOf = [](const QString &unit, int bytes) {
        // "CList" + name + ".dat", as a genre's list file is named.
        QString name = QStringLiteral("CList");
        while (QFile::encodeName(name).size() + QFile::encodeName(unit).size() + 4 <= bytes)
            name += unit;
        while (QFile::encodeName(name).size() + 4 < bytes)
            name += QLatin1Char('x');
        return name + QStringLiteral(".dat");
    };
    for (const QString &unit : {QStringLiteral("x"), QStringLiteral("長")}) {
        for (const int bytes : {248, 249, 255}) {
            const QString name = nameOf(unit, bytes);
            ASSERT_EQ(QFile::encodeName(name).size(), bytes);
            const QString path = dir.filePath(name);
            int failure = -1;
            EXPECT_TRUE(DataFile::writeQuotedLines(path, {QStringLiteral("/m/a.mp3")}, &failure)) << bytes;
            EXPECT_EQ(failure, 0);
            // And again, over the file now there.
            EXPECT_TRUE(DataFile::writeQuotedLines(path, {QStringLiteral("/m/b.mp3")})) << bytes;
            EXPECT_EQ(readAll(path), QByteArray("\"/m/b.mp3\"\r\n")) << bytes;
        }
        const QString tooLong = dir.filePath(nameOf(unit, 256));
        int failure = 0;
        EXPECT_FALSE(DataFile::writeBytes(tooLong, "x", &failure));
        EXPECT_EQ(failure, ENAMETOOLONG);
        EXPECT_EQ(DataFile::failureReason(failure), QStringLiteral("ファイル名が長すぎます。"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 6) << "no temporary file left";
}

TEST(AtomicWrite, ARewriteKeepsTheFilesPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Setting.ini"));
    ASSERT_TRUE(DataFile::writeBytes(path, "[a]\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(DataFile::writeBytes(path, "[b]\r\n"));
    struct stat st {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readAll(path), QByteArray("[b]\r\n"));
}

namespace
{

// Saves of a writable file in a folder that takes no new file: each goes
// through, in the same file; a new file cannot be made there and says why.
void checkSavesInAClosedFolder(const QString &folder, const QString &path)
{
    const ino_t inode = [&] {
        struct stat st {
        };
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_ino;
    }();
    const QStringList longer(2000, QStringLiteral("/music/a song.mp3"));
    struct {
        const char *what;
        std::function<bool(int *)> write;
        QByteArray expected;
    } saves[] = {
        {"longer", [&](int *f) { return DataFile::writeQuotedLines(path, longer, f); }, QByteArray()},
        {"shorter", [&](int *f) { return DataFile::writeBytes(path, "short", f); }, "short"},
        {"empty", [&](int *f) { return DataFile::writeBytes(path, QByteArray(), f); }, ""},
    };
    for (const auto &save : saves) {
        int failure = -1;
        EXPECT_TRUE(save.write(&failure)) << save.what << ": " << strerror(failure);
        EXPECT_EQ(failure, 0) << save.what;
        if (!save.expected.isNull())
            EXPECT_EQ(readAll(path), save.expected) << save.what;
        else
            EXPECT_EQ(readAll(path).size(), 2000 * 21) << save.what;
        struct stat st {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_ino, inode) << save.what << ": rewritten where it is";
    }
    int failure = 0;
    EXPECT_FALSE(DataFile::writeBytes(QDir(folder).filePath(QStringLiteral("New.dat")), "x", &failure));
    EXPECT_TRUE(failure == EACCES || failure == EPERM) << strerror(failure);
    EXPECT_EQ(DataFile::failureReason(failure), QStringLiteral("読み取り専用になっている可能性があります。"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1)
        << "nothing made in the folder";
}

} // namespace

TEST(AtomicWrite, AnImmutableFolderStillSavesItsWritableFiles)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder immutable";
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("immutable"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("AllList.dat"));
    ASSERT_TRUE(DataFile::writeBytes(path, "old"));
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {QStringLiteral("+i"), folder});
    const bool made =
        chattr.waitForFinished(-1) && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0;
    if (!made) {
        if (testsupport::fixturesRequired())
            FAIL() << "chattr +i is refused here: " << chattr.readAllStandardError().toStdString();
        GTEST_SKIP() << "chattr +i is refused here: " << chattr.readAllStandardError().toStdString();
    }
    checkSavesInAClosedFolder(folder, path);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
}

TEST(AtomicWrite, AReadOnlyFolderStillSavesItsWritableFiles)
{
    if (testsupport::rerunAsUser())
        return;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("AllList.dat"));
    ASSERT_TRUE(DataFile::writeBytes(path, "old"));
    const QByteArray name = QFile::encodeName(folder);
    ASSERT_EQ(::chmod(name.constData(), 0555), 0);
    checkSavesInAClosedFolder(folder, path);

    // A read-only file there stays as it is.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QByteArray before = readAll(path);
    int failure = 0;
    EXPECT_FALSE(DataFile::writeBytes(path, "changed", &failure));
    EXPECT_EQ(failure, EACCES);
    EXPECT_EQ(readAll(path), before);
    ::chmod(name.constData(), 0755);
}

TEST(AtomicWrite, ASmallWriteThatFindsNoRoomKeepsTheOldFileAndSaysSo)
{
    // Small enough to sit in a buffer until the rename: the failure must still
    // come out, not an empty file in the old one's place.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CntFile.dat"));
    ASSERT_TRUE(DataFile::writeQuotedLines(path, {QStringLiteral("/m/a.mp3#%$,4")}));
    const QByteArray before = readAll(path);
    {
        FullDisk full(8);
        ASSERT_TRUE(full.active);
        EXPECT_FALSE(DataFile::writeQuotedLines(path, {QStringLiteral("/m/a.mp3#%$,5")}));
    }
    EXPECT_EQ(readAll(path), before);
}
