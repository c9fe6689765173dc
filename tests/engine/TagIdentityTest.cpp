// A tag write changes the tag and nothing else: the song stays the same file
// (inode, every hard link, owner, mode, extended attributes), its audio bytes
// stay as they were, and an ID3v2.3 tag stays ID3v2.3 for the players that
// read no other. The v2.3 files are made by other taggers (id3v2, eyeD3) and
// read back by a third (mutagen), so the check does not rest on our reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "AsUser.h"
#include "TagTestFiles.h"
#include "TestSupport.h"
#include "ToneFiles.h"
#include "vbmp3.h"

using namespace enginetest;

namespace
{

// The MPEG audio of a file: what lies between its ID3v2 tag and its ID3v1 tag.
std::string audioOf(const std::string &bytes)
{
    size_t start = 0;
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        uint32_t size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (static_cast<unsigned char>(bytes[size_t(i)]) & 0x7Fu);
        start = 10 + size + ((static_cast<unsigned char>(bytes[5]) & 0x10) ? 10 : 0);
    }
    size_t end = bytes.size();
    if (end >= start + 128 && bytes.compare(end - 128, 3, "TAG") == 0)
        end -= 128;
    return bytes.substr(start, end - start);
}

struct stat statOf(const std::string &path)
{
    struct stat st {
    };
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

std::string titleOf(const std::string &path)
{
    TagInfo out{};
    if (!(vbmp3_getFileTagInfoEX(path.c_str(), &out) & 0xFFFF))
        return "(no tag)";
    return out.Title;
}

bool writeTitle(const std::string &path, const std::string &title, int v1 = 1, int v2 = 1)
{
    const TagInfo tag = paddedTag(title, "Artist", "Album", "1999", "Comment", 17, 3);
    return vbmp3_setTagInfoEX(path.c_str(), &tag, v1, v2) & 0xFFFF;
}

int entriesIn(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size());
}

// A tool the test needs; a missing one fails where the test parts are
// required (CI installs them) and skips elsewhere.
#define NEED_TOOL(name)                                                                                      \
    do {                                                                                                     \
        if (QStandardPaths::findExecutable(QStringLiteral(name)).isEmpty()) {                                \
            if (testsupport::fixturesRequired())                                                             \
                FAIL() << name << " is missing (scripts/install-deps installs it)";                          \
            GTEST_SKIP() << name << " is missing (scripts/install-deps installs it)";                        \
        }                                                                                                    \
    } while (false)

// Runs a program to its end; its standard output, or "(failed: ...)".
QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("(failed: ") + QString::fromUtf8(p.readAllStandardError()) + QLatin1Char(')');
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What mutagen reads in the file's ID3v2 tag, frames as stored (not turned
// into v2.4 ones): "v<major> <frame>:<encoding byte> ..." for the text and
// comment frames, sorted; then the title.
QString mutagenView(const std::string &path)
{
    static const char *script = R"(import sys
from mutagen.id3 import ID3
t = ID3(sys.argv[1], translate=False)
frames = sorted('%s:%d' % (f.FrameID, int(f.encoding)) for f in t.values() if hasattr(f, 'encoding'))
print('v%d %s' % (t.version[1], ' '.join(frames)))
print(t.get('TIT2', '-'))
)";
    // The system's Python, which the Debian package serves (a python3 of
    // another installation may come first in PATH).
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    return run(python, {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(path)});
}

} // namespace

TEST(TagIdentity, AHardLinkedSongIsTaggedUnderBothNamesAndItsAudioKept)
{
    ASSERT_TRUE(vbmp3_init() & 0xFFFF);
    // Untagged: the first tag cannot fit and the song is rewritten; tagged:
    // the next one fits in the room of the first.
    for (const bool tagged : {false, true}) {
        QTemporaryDir dir;
        const std::string song = pathIn(dir, "song.mp3");
        const std::string other = pathIn(dir, "the same song.mp3");
        ASSERT_TRUE(writeToneMp3(song, 440, 0.5, 44100, 2, 128));
        if (tagged) {
            ASSERT_TRUE(writeTitle(song, "First"));
        }
        ASSERT_EQ(link(song.c_str(), other.c_str()), 0);
        const std::string before = readBytes(song);
        const struct stat was = statOf(song);

        ASSERT_TRUE(writeTitle(song, "新しいタイトル")) << tagged;
        EXPECT_EQ(titleOf(song), "新しいタイトル") << tagged;
        EXPECT_EQ(titleOf(other), "新しいタイトル") << tagged << ": the other name shows the new tag";
        const struct stat is = statOf(song);
        EXPECT_EQ(is.st_ino, was.st_ino) << tagged;
        EXPECT_EQ(is.st_nlink, 2u) << tagged;
        EXPECT_EQ(statOf(other).st_ino, was.st_ino) << tagged;
        const std::string after = readBytes(song);
        EXPECT_TRUE(audioOf(after) == audioOf(before)) << tagged << ": the audio bytes are the same";
        if (tagged) {
            EXPECT_EQ(after.size(), before.size()) << "a tag that fits is written in the old one's room";
        }
        EXPECT_EQ(entriesIn(dir.path()), 2) << tagged << ": no copy left beside the song";
    }
}

TEST(TagIdentity, ASongWithOneNameKeepsItsOwnerModeAndAttributes)
{
    // Root can give a file any owner; as another user the song is that user's.
    const bool root = geteuid() == 0;
    for (const bool tagged : {false, true}) {
        QTemporaryDir dir;
        const std::string song = pathIn(dir, "song.mp3");
        ASSERT_TRUE(writeToneMp3(song, 440, 0.5, 44100, 2, 128));
        if (tagged) {
            ASSERT_TRUE(writeTitle(song, "First"));
        }
        if (root) {
            ASSERT_EQ(chown(song.c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(chmod(song.c_str(), 0640), 0);
        const char value[] = "kept";
        if (setxattr(song.c_str(), "user.lirandel.test", value, sizeof value, 0) != 0)
            GTEST_SKIP() << "this file system keeps no extended attributes";
        const std::string before = readBytes(song);

        ASSERT_TRUE(writeTitle(song, "Second")) << tagged;
        EXPECT_EQ(titleOf(song), "Second");
        const struct stat is = statOf(song);
        EXPECT_EQ(is.st_mode & 07777, 0640u) << tagged;
        if (root) {
            EXPECT_EQ(is.st_uid, 65534u) << tagged;
            EXPECT_EQ(is.st_gid, 65534u) << tagged;
        }
        char got[16] = {};
        EXPECT_EQ(getxattr(song.c_str(), "user.lirandel.test", got, sizeof got), ssize_t(sizeof value))
            << tagged;
        EXPECT_STREQ(got, value) << tagged;
        EXPECT_TRUE(audioOf(readBytes(song)) == audioOf(before)) << tagged;
        EXPECT_EQ(entriesIn(dir.path()), 1) << tagged;
    }
}

TEST(TagIdentity, AWritableSongInAReadOnlyFolderIsTagged)
{
    if (testsupport::rerunAsUser())
        return;
    for (const bool tagged : {false, true}) {
        QTemporaryDir dir;
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("readonly"));
        ASSERT_TRUE(QDir().mkdir(folder));
        const std::string song = QDir(folder).filePath(QStringLiteral("song.mp3")).toStdString();
        ASSERT_TRUE(writeToneMp3(song, 440, 0.5, 44100, 2, 128));
        if (tagged) {
            ASSERT_TRUE(writeTitle(song, "First"));
        }
        const std::string before = readBytes(song);
        const ino_t inode = statOf(song).st_ino;
        ASSERT_EQ(chmod(folder.toLocal8Bit().constData(), 0555), 0);
        ASSERT_NE(access(folder.toLocal8Bit().constData(), W_OK), 0) << "the folder must refuse new files";

        const bool written = writeTitle(song, "Tagged in a read-only folder");
        chmod(folder.toLocal8Bit().constData(), 0755);
        ASSERT_TRUE(written) << tagged;
        EXPECT_EQ(titleOf(song), "Tagged in a read-only folder") << tagged;
        EXPECT_EQ(statOf(song).st_ino, inode) << tagged;
        EXPECT_TRUE(audioOf(readBytes(song)) == audioOf(before)) << tagged;
        EXPECT_EQ(entriesIn(folder), 1) << tagged;
    }
}

TEST(TagIdentity, AnId3v23TagStaysId3v23WithItsEncodings)
{
    NEED_TOOL("id3v2");
    NEED_TOOL("eyeD3");
    if (mutagenView("/nonexistent").contains(QLatin1String("No module")))
        FAIL() << "python3-mutagen is missing (scripts/install-deps installs it)";
    ASSERT_TRUE(vbmp3_init() & 0xFFFF);
    struct Maker {
        const char *what;
        QString program;
        QStringList arguments; // the song's path is added last
    } makers[] = {
        {"id3v2",
         QStringLiteral("id3v2"),
         {QStringLiteral("--id3v2-only"), QStringLiteral("-t"), QStringLiteral("Old title"),
          QStringLiteral("-a"), QStringLiteral("Old artist"), QStringLiteral("-y"), QStringLiteral("1987")}},
        {"eyeD3",
         QStringLiteral("eyeD3"),
         {QStringLiteral("--quiet"), QStringLiteral("--to-v2.3"), QStringLiteral("-t"),
          QStringLiteral("Old title"), QStringLiteral("-a"), QStringLiteral("Old artist"),
          QStringLiteral("-Y"), QStringLiteral("1987")}},
    };
    const struct {
        const char *title;
        const char *encodings; // what mutagen must find
    } titles[] = {
        {"Plain title", "COMM:0 TALB:0 TCON:0 TIT2:0 TPE1:0 TRCK:0 TYER:0"},
        {"日本語のタイトル", "COMM:0 TALB:0 TCON:0 TIT2:1 TPE1:0 TRCK:0 TYER:0"},
    };
    for (const Maker &m : makers) {
        for (const auto &t : titles) {
            QTemporaryDir dir;
            const std::string song = pathIn(dir, "song.mp3");
            ASSERT_TRUE(writeToneMp3(song, 440, 0.5, 44100, 2, 128));
            ASSERT_FALSE(run(m.program, QStringList(m.arguments) << QString::fromStdString(song))
                             .startsWith(QLatin1String("(failed")))
                << m.what;
            ASSERT_TRUE(mutagenView(song).startsWith(QLatin1String("v3 ")))
                << m.what << ": " << mutagenView(song).toStdString();
            const std::string before = readBytes(song);

            ASSERT_TRUE(writeTitle(song, t.title, 0, 1)) << m.what;
            const QStringList view = mutagenView(song).split(QLatin1Char('\n'));
            ASSERT_EQ(view.size(), 2) << m.what << ": " << view.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(view[0].toStdString(), std::string("v3 ") + t.encodings) << m.what << " " << t.title;
            EXPECT_EQ(view[1].toStdString(), t.title) << m.what;
            EXPECT_EQ(titleOf(song), t.title) << m.what;
            EXPECT_TRUE(audioOf(readBytes(song)) == audioOf(before)) << m.what;
        }
    }

    // A song without an ID3v2 tag gets v2.4, in UTF-8.
    QTemporaryDir dir;
    const std::string song = pathIn(dir, "untagged.mp3");
    ASSERT_TRUE(writeToneMp3(song, 440, 0.5, 44100, 2, 128));
    ASSERT_TRUE(writeTitle(song, "日本語", 0, 1));
    EXPECT_TRUE(mutagenView(song).startsWith(QLatin1String("v4 COMM:3 TALB:3 TCON:3 TDRC:3 TIT2:3")))
        << mutagenView(song).toStdString();
}
