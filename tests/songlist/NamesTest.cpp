// Names a Linux user really has (quotes, commas, Japanese, long paths) go
// into the lists and the counts and come back exactly; a name with a line
// break, which no line-based file can hold, is refused where it would enter.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "SongListFixture.h"
#include "player/PlayCounts.h"
#include "songlist/ListFile.h"

using songlist::ListFile;
using songlist::SongEntry;
using songlist::SongList;
using namespace songlisttest;

namespace
{

// A path of exactly `bytes` bytes under `root`, in folders of 200 bytes each.
QString longPath(const QString &root, int bytes)
{
    const QString fileName = QStringLiteral("long.mp3");
    QString path = root;
    // A folder of 200 bytes is added while one more still leaves room for the last folder and the
    // file name. For a root of 20 bytes and 4000 wanted, 19 rounds give 3839; rest is then 4000 -
    // 3839 - 10 = 151, and 3839 + 1 + 151 + 1 + 8 = 4000.
    while (path.toUtf8().size() + 1 + fileName.size() + 1 + 200 < bytes)
        path += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    const int rest = bytes - int(path.toUtf8().size()) - 1 - int(fileName.size()) - 1;
    path += QLatin1Char('/') + QString(rest, QLatin1Char('e'));
    return path + QLatin1Char('/') + fileName;
}

} // namespace

class Names : public SongListFixture
{
  protected:
    void SetUp() override
    {
        SongListFixture::SetUp();
        ASSERT_TRUE(songs->LoadAllSongs());
        // Rock provides a genre view to change to, which is what makes the list get written and
        // read again.
        songs->setGenreNames({"Rock"});
    }
    QStringList boxLines() const
    {
        QStringList lines;
        for (const auto &box : prompts.boxes)
            lines += box.lines;
        return lines;
    }
};

TEST_F(Names, EveryNameComesBackThroughAddDropViewChangeRestartAndCounting)
{
    QStringList paths;
    // Quotes stand at the start, at the end, inside and right before a comma, because the list
    // files also use quotes and commas as their own marks.
    for (const char *name :
         {"Say \"Hi\".wav", "Blue Monday (12\" Version).mp3", "a\",b.mp3", "\"lead.mp3", "trail\".wav",
          "\"both\".mp3", "red, blue.mp3", "日本語の曲.mp3", " spaced .wav"})
        paths << touched(QString::fromUtf8(name));
    // Linux limits a path to 4096 bytes including the terminator, so 4000 comes close to the
    // longest that can be opened.
    const QString deep = longPath(dir.path(), 4000);
    ASSERT_EQ(deep.toUtf8().size(), 4000);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(deep).absolutePath()));
    ASSERT_TRUE(writeBytes(deep, {}));
    paths << deep;

    QList<SongEntry> expected;
    for (const QString &path : paths) {
        // Each path enters twice, by the add dialog and by a drop, so expected holds two equal
        // neighbours for it.
        prompts.fileLists.enqueue({path});
        songs->addSongs();
        songs->dropFiles({path});
        const SongEntry entry{QFileInfo(path).completeBaseName(), path};
        expected << entry << entry;
    }
    ASSERT_EQ(songs->entries(), expected);
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.titles().join(',').toStdString();
    // The add recorded each in His30List.dat, one pair an add.
    QList<SongEntry> added;
    // Only the add is recorded in His30List.dat, so every second entry is taken. The ten paths
    // stay below the thirty that list is named for.
    for (qsizetype i = 0; i < expected.size(); i += 2)
        added << expected[i];
    EXPECT_EQ(ListFile::read(file("His30List.dat"), SongList::MaxEntries).entries, added);

    // A view change writes the list and reads it back; so does a new start.
    ASSERT_TRUE(songs->changeView(SongList::FirstGenre));
    ASSERT_TRUE(songs->changeView(SongList::AllSongs));
    EXPECT_EQ(songs->entries(), expected);
    // A fresh SongList has nothing in memory, so the entries compared next can come only from the
    // files.
    resetList();
    ASSERT_TRUE(songs->LoadAllSongs());
    EXPECT_EQ(songs->entries(), expected);

    // Counting, across a restart of the counts.
    {
        // The inner block ends this object's life before the second one loads, so the counts of 2
        // below depend on what reached the disk.
        player::PlayCounts counts(dir.path());
        ASSERT_TRUE(counts.load());
        for (const QString &path : paths)
            EXPECT_EQ(counts.CountPlay(path), 1) << path.toStdString();
    }
    player::PlayCounts counts(dir.path());
    ASSERT_TRUE(counts.load());
    EXPECT_EQ(counts.PlayCountList().size(), paths.size());
    for (const QString &path : paths)
        EXPECT_EQ(counts.CountPlay(path), 2) << path.toStdString();
    // A path read back wrongly would be counted as a new one and make the list longer than the
    // paths.
    EXPECT_EQ(counts.PlayCountList().size(), paths.size()) << "no junk entries";
}

TEST_F(Names, ALineBreakIsRefusedWhereANameWouldEnterWithAMessageNamingIt)
{
    const QString folder = file("breaks");
    const QString lf = touched("breaks/two\nlines.mp3");
    const QString cr = touched("breaks/carriage\rreturn.wav");
    const QString plain = touched("breaks/plain.mp3");
    const QList<SongEntry> before = songs->entries();
    // The message shows the line break as ↵, which keeps the name on one line of the box.
    const QStringList named{QStringLiteral("改行を含む名前のファイルはリストに登録できません。"),
                            file("breaks/two↵lines.mp3")};

    prompts.fileLists.enqueue({lf});
    songs->addSongs();
    EXPECT_EQ(songs->entries(), before) << "add";
    // The history file need not exist at this point; if it does, it must not mention the refused
    // song.
    EXPECT_FALSE(QFile::exists(file("His30List.dat")) && readBytes(file("His30List.dat")).contains("two"));

    // One bad name does not stop the drop: plain.mp3 is taken, and the other two share a single
    // warning.
    songs->dropFiles({lf, plain, cr});
    EXPECT_EQ(songs->entries(), (QList<SongEntry>{{"plain", plain}})) << "drop keeps the others";

    prompts.folders.enqueue(folder);
    songs->addFolder();
    EXPECT_EQ(songs->names(), (QStringList{"plain", "plain"})) << "add folder keeps the others";

    // This way in has no dialog behind it, so the caller also learns of the refusal from the
    // result.
    EXPECT_FALSE(songs->appendEntry(SongEntry{"two\nlines", lf})) << "automatic addition";
    EXPECT_EQ(songs->count(), 2);

    // One box for each way in: add, drop, folder and automatic addition. The first name is part of
    // all four, so the loop can look for it in every box.
    ASSERT_EQ(prompts.boxes.size(), 4);
    for (const auto &box : prompts.boxes) {
        EXPECT_EQ(box.title, QStringLiteral("リスト登録警告"));
        EXPECT_EQ(box.icon, common::MessageBox::Icon::Warning);
        EXPECT_TRUE(box.lines.contains(named[1])) << box.lines.join('|').toStdString();
        EXPECT_EQ(box.lines.first(), named[0]);
    }
    EXPECT_TRUE(prompts.boxes[1].lines.contains(file("breaks/carriage↵return.wav")))
        << "one box names every refused file of the drop";

    // Nothing with a break reached a file, and the list reads back whole.
    ASSERT_TRUE(songs->SaveCurrentView());
    resetList();
    ASSERT_TRUE(songs->LoadAllSongs());
    EXPECT_EQ(songs->names(), (QStringList{"plain", "plain"}));
}

TEST_F(Names, FolderScansAndDropsTakeRegularFilesOnly)
{
    const QString folder = file("mixed");
    const QString regular = touched("mixed/a.mp3");
    // Every entry carries a sound extension, so the kind of file alone decides. Reading a pipe
    // without a writer would block, and /dev/zero would never end.
    ASSERT_EQ(mkfifo(QFile::encodeName(file("mixed/fifo.mp3")).constData(), 0666), 0);
    ASSERT_TRUE(QDir().mkdir(file("mixed/folder.mp3")));
    ASSERT_TRUE(QFile::link(regular, file("mixed/link.mp3")));
    ASSERT_TRUE(QFile::link(file("mixed/gone.wav"), file("mixed/dangling.wav")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("mixed/device.mp3")));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(file("mixed/socket.mp3"));
    // A socket address has room for only a short path, so a long temporary folder stops the test
    // here instead of overrunning sun_path.
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    // Binding is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    prompts.folders.enqueue(folder);
    songs->addFolder();
    // A link to a regular file counts as one and keeps its own name and path, not those of its
    // target.
    EXPECT_EQ(songs->entries(), (QList<SongEntry>{{"a", regular}, {"link", file("mixed/link.mp3")}}));

    QStringList all;
    // QDir leaves out pipes, sockets and broken links unless System is given. The count of seven
    // below makes sure that all the odd entries really are in the drop.
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        all << folder + QLatin1Char('/') + name;
    ASSERT_EQ(all.size(), 7);
    songs->dropFiles(all);
    EXPECT_EQ(songs->names(), (QStringList{"a", "link", "a", "link"}));
    EXPECT_TRUE(prompts.boxes.isEmpty());
    ::close(sock);
}
