/*
 * Pairs each data file the program writes with the command that rewrites it, and supplies the
 * folder those commands start from. The commands depend on what writeOldFiles lays down: the genre
 * entries, for instance, expect Rock as the first genre and CListRock.dat beside it. An entry's
 * prepare, where it has one, belongs before its run. contents then gives the folder's bytes by
 * name, so the state before and after a save can be compared, and saveOf finds an entry by its
 * kind.
 */
#include "SaveKinds.h"

#include <QDir>
#include <QFile>
#include <cstring>

#include "common/Engine.h"
#include "equalizer/GraphicEqualizer.h"
#include "player/PlayCounts.h"
#include "songlist/TitleSearch.h"
#include "tags/TagHistory.h"

namespace playertest
{

// The size is fixed at 12 here and in the header's extern, so a new entry means changing both. The
// last three entries name their fields because they set beside or prepare, which come after tells.
const Save saves[12] = {
    {"list view", "AllList.dat",
     [](Program &p) {
         // The title carries a comma and quotes, characters the quoted lines of the list files
         // also use, next to non-ASCII text.
         p.songs.appendEntry({QStringLiteral("新しい曲, \"3\""), QStringLiteral("/m/新しい曲.mp3")});
         p.songs.mainScreen(); // "メイン画面": save, hide
     },
     true},
    {"recent songs", "His30List.dat",
     [](Program &p) { p.songs.RecordRecentSong(QStringLiteral("c"), QStringLiteral("/m/c.mp3")); }, true},
    {"counts", "CntFile.dat",
     [](Program &p) {
         // The count step of every open.
         p.state().CurrentTrackPath = QStringLiteral("/m/a.mp3");
         p.player.showPlayCount();
     },
     true},
    {"title history", "Title.txt",
     [](Program &p) {
         // The search term is what goes into the history; Title.txt already holds "blue", so the
         // save rewrites a file with content.
         p.songs.titleSearch().search(QStringLiteral("青い"), songlist::TitleSearch::Match::Prefix);
     },
     true},
    {"artist history", "Artist.txt",
     [](Program &p) {
         // What the tag editor's write adds; that command tells of a failure
         // (the tag editor's tests), the history's own save does not.
         p.tagEditor.artistList().add(QStringLiteral("新しい歌手"));
         p.tagEditor.artistList().save();
     },
     false},
    {"presets", "GEqualizer.dat",
     [](Program &p) {
         p.logic.equalizer.setSliderPosition(3, -40);
         p.logic.equalizer.setPresetName(QStringLiteral("Rock, loud"));
         p.logic.equalizer.addPreset();
     },
     true},
    {"exports", "songs.m3u",
     [](Program &p) {
         // "m3uリストの保存": confirmed, the file chosen, its replacement confirmed.
         p.prompts.answers.enqueue(common::Answer::Yes);
         p.prompts.answers.enqueue(common::Answer::Yes);
         // writeOldFiles has already put a songs.m3u here, which is why a second Yes is queued for
         // the replacement.
         p.prompts.files.enqueue(p.dir + QStringLiteral("/songs.m3u"));
         p.logic.exports.mFilem3uSave();
     },
     true},
    // Saving the settings reports nothing, as the older program's did.
    {"settings", "Setting.ini", [](Program &p) { p.settings.SaveSettings(); }, false},
    {"tags through the engine", "song.wav",
     [](Program &p) {
         TagInfo tag{};
         std::strcpy(tag.Title, "新しい題名");
         std::strcpy(tag.Artist, "Artist");
         tag.GenreNumber = 17;
         p.engine.setTagInfoEX(p.dir + QStringLiteral("/song.wav"), tag, true, true);
     },
     false},
    // The genres come last: the genre view stays the view in memory.
    {.kind = "genre create",
     .file = "GenreList.dat",
     .run =
         [](Program &p) {
             // The name has to be set before createGenre. It returns in the name of the new list
             // file, comma included, as beside shows.
             p.logic.genres.setText2(QStringLiteral("ポップ, 新"));
             p.prompts.answers.enqueue(common::Answer::Yes);
             p.logic.genres.createGenre();
         },
     .tells = true,
     .beside = "CListポップ, 新.dat"},
    {.kind = "genre delete",
     .file = "GenreList.dat",
     .run =
         [](Program &p) {
             // FirstGenre is Rock, the first line of GenreList.dat, so the list file that goes
             // with it is CListRock.dat.
             p.logic.genres.selectView(songlist::SongList::FirstGenre);
             p.prompts.answers.enqueue(common::Answer::Yes);
             p.logic.genres.deleteGenre();
         },
     .tells = true,
     .beside = "CListRock.dat"},
    {.kind = "genre view",
     .file = "CListRock.dat",
     .run =
         [](Program &p) {
             // prepare has switched to the first genre's view, so this entry is saved to
             // CListRock.dat and not to AllList.dat.
             p.songs.appendEntry({QStringLiteral("新しい曲"), QStringLiteral("/m/ロック/新しい曲.mp3")});
             p.songs.mainScreen();
         },
     .tells = true,
     .prepare = [](Program &p) { p.songs.changeView(songlist::SongList::FirstGenre); }},
};

bool Save::outsideProgramFolder() const
{
    return QLatin1String(file) == QLatin1String("song.wav") ||
           QLatin1String(file) == QLatin1String("songs.m3u");
}

// Returns a pointer into the static table, valid as long as the program runs, or null when no kind
// matches exactly.
const Save *saveOf(const QString &kind)
{
    for (const Save &s : saves)
        if (kind == QLatin1String(s.kind))
            return &s;
    return nullptr;
}

std::map<QString, QByteArray> contents(const QString &dir)
{
    std::map<QString, QByteArray> out;
    // Hidden files are included, so a dot file left by a save shows up; symbolic links are left
    // out, as the engine is linked into the folder.
    for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        out[f.fileName()] = file.readAll();
    }
    return out;
}

void writeOldFiles(const QString &dir)
{
    // Names go through fromUtf8 because some hold Japanese text. Truncating lets a second call
    // restore the same bytes.
    auto write = [&](const char *name, const QByteArray &bytes) {
        QFile f(dir + QLatin1Char('/') + QString::fromUtf8(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    };
    write("AllList.dat", "\"a\"\r\n\"/m/a.mp3\"\r\n\"b, c\"\r\n\"/m/b, c.mp3\"\r\n");
    write("His30List.dat", "\"a\"\r\n\"/m/a.mp3\"\r\n");
    write("CntFile.dat", "\"/m/a.mp3*4\"\r\n\"/m/b.mp3*1\"\r\n");
    write("Title.txt", "\"blue\"\r\n");
    write("Artist.txt", "\"歌手\"\r\n");
    write("Album.txt", QByteArray());
    write("GenreList.dat", "\"Rock\"\r\n\"ジャズ, 夜\"\r\n");
    write("CListRock.dat", "\"r\"\r\n\"/m/ロック/r.mp3\"\r\n");
    write("CListジャズ, 夜.dat", "\"j\"\r\n\"/m/j, 2.mp3\"\r\n");
    write("GEqualizer.dat", "\"Old\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n"
                            "\"6\"\r\n\"7\"\r\n\"8\"\r\n\"9\"\r\n\"10\"\r\n");
    write("Setting.ini", "[LRD Setting]\r\nMainLeft=120\r\n[LRD Option]\r\nCashMode=0\r\n");
    write("songs.m3u", "#EXTM3U\r\n/m/old.mp3\r\n");
    writeToneWav(dir + QStringLiteral("/song.wav"), 0.2);
}

} // namespace playertest
