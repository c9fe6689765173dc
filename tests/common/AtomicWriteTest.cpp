// Every data file and the settings file are rewritten through DataFile: a
// write that fails half way (a full disk) must leave the old file whole and
// no scrap beside it. A lowered file-size limit makes the disk "full" for
// this process, which works for root as well (CI runs as root).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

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

TEST(AtomicWrite, OnlyWhatARewriteCutShortLeftIsRemoved)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        bool stale;
    } files[] = {
        {"AllList.dat.Ab3dE9", true},     {"Setting.ini.zzzzzz", true},   {"Title.TXT.000000", true},
        {"CListロック.dat.aB1cD2", true}, {"AllList.dat", false},         {"AllList.dat.bak", false},
        {"song.mp3.Ab3dE9", false},       {"AllList.dat.Ab3dE9x", false}, {"AllList.dat.Ab-dE9", false},
    };
    for (const auto &f : files) {
        QFile file(dir.filePath(QString::fromUtf8(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Album.txt.Ab3dE9"))); // a folder stays
    EXPECT_EQ(DataFile::removeStaleRewrites(dir.path()), 4);
    for (const auto &f : files)
        EXPECT_EQ(QFile::exists(dir.filePath(QString::fromUtf8(f.name))), !f.stale) << f.name;
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Album.txt.Ab3dE9"))).isDir());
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
