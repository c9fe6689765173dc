// An m3u play list dropped on the Song List stands for its entries, which the
// drop's own rule then takes.
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

#include "SongListFixture.h"
#include "songlist/M3uList.h"

using namespace songlisttest;

TEST_F(SongListFixture, ADroppedPlayListAddsItsSoundEntries)
{
    const int before = songs->count();
    QDir(dir.path()).mkdir(QStringLiteral("list folder"));
    for (const char *n :
         {"list folder/a, 'b'.mp3", "list folder/c.mp2", "list folder/d.Mp3", "list folder/e.txt"})
        writeBytes(file(QString::fromUtf8(n)), "x");
    // The list mixes line endings and gives one entry as a file URL, whose folder name contains a
    // space. The other local entries are relative to the list's own folder.
    writeBytes(file(QStringLiteral("list folder/my list.m3u8")),
               "#EXTM3U\n#EXTINF:1,a\na, 'b'.mp3\r\n" +
                   QUrl::fromLocalFile(file(QStringLiteral("list folder/c.mp2"))).toString().toUtf8() +
                   "\nd.Mp3\ne.txt\ngone.mp3\nhttp://h/x.mp3\n");
    songs->dropUrls({QUrl::fromLocalFile(file(QStringLiteral("list folder/my list.m3u8")))});
    // Two of six entries remain. d.Mp3 exists but its mixed-case extension is not accepted, e.txt
    // is no sound file, gone.mp3 does not exist, and the http address is not local.
    EXPECT_EQ(songs->paths().mid(before), QStringList({file(QStringLiteral("list folder/a, 'b'.mp3")),
                                                       file(QStringLiteral("list folder/c.mp2"))}));
    // A list that names nothing here adds nothing, and says nothing.
    writeBytes(file(QStringLiteral("windows.m3u")), "C:\\Music\\a.mp3\r\n");
    songs->dropFiles({file(QStringLiteral("windows.m3u"))});
    EXPECT_EQ(songs->count(), before + 2);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST(M3uList, EntriesAreTakenFromTheListsFolderOrTheirUrl)
{
    // parse does not check that files exist. It skips the byte order mark and comments, trims
    // blanks, resolves "..", and decodes URLs, so %0A becomes a real line break. Of the file URLs
    // it drops those with a host other than localhost.
    const QStringList got = songlist::M3uList::parse(
        "\xEF\xBB\xBF#EXTM3U\r\n rel/x.mp3 \r\n/abs/y.mp3\r\n../up.mp3\r\nfile:///u/%E6%97%A5%0A.mp3\r\n"
        "file://elsewhere/z.mp3\r\nfile://localhost/l.mp3\r\nrtsp://s/t\r\n#comment.mp3\r\n",
        QStringLiteral("/lists/here"), 100);
    EXPECT_EQ(got, QStringList({"/lists/here/rel/x.mp3", "/abs/y.mp3", "/lists/up.mp3",
                                QStringLiteral("/u/日\n.mp3"), "/l.mp3"}));
    // The last argument caps the number of entries, so the third line is not taken.
    EXPECT_EQ(songlist::M3uList::parse("a\nb\nc\n", QStringLiteral("/f"), 2).size(), 2);
    EXPECT_TRUE(songlist::M3uList::isPlayList(QStringLiteral("/x/List.M3U8")));
    EXPECT_FALSE(songlist::M3uList::isPlayList(QStringLiteral("/x/m3u")));
}

// FLAC, Ogg Vorbis and Opus join the described extensions in each list, in
// lower and upper case as those are written: a folder, a drop and a dropped
// play list take them alike.
TEST_F(SongListFixture, TheLosslessAndOpenFormatsComeInByFolderDropAndPlayList)
{
    QDir(dir.path()).mkdir(QStringLiteral("open"));
    const QStringList names{"a.flac", "b.FLAC", "c.ogg", "d.OGA", "e.opus", "f.Flac", "g.spx"};
    QStringList paths;
    for (const QString &n : names) {
        paths << file(QStringLiteral("open/") + n);
        writeBytes(paths.last(), "x");
    }
    const QStringList taken = paths.mid(0, 5); // not the mixed case, not Speex
    const auto added = [&](int before) { return songs->paths().mid(before); };

    int before = songs->count();
    prompts.folders.enqueue(file(QStringLiteral("open")));
    songs->addFolder();
    EXPECT_EQ(added(before), taken);

    before = songs->count();
    songs->dropFiles(paths);
    EXPECT_EQ(added(before), taken);

    before = songs->count();
    writeBytes(file(QStringLiteral("open/list.m3u")), names.join(QLatin1Char('\n')).toUtf8());
    songs->dropFiles({file(QStringLiteral("open/list.m3u"))});
    EXPECT_EQ(added(before), taken);
    EXPECT_TRUE(prompts.boxes.isEmpty());
}
