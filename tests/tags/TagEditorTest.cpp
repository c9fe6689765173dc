// The tag editor's commands on real files: registrations through the real
// engine read back field by field with the sound left as it was, the history
// rule and files, the checks that keep one file's tag out of another, and the
// refusals that are reported.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "AsUser.h"
#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "common/DataFile.h"
#include "common/Engine.h"
#include "tags/TagEditorCommands.h"
#include "tags/TagEditorModel.h"

namespace
{

using common::Engine;
using tags::TagFields;

// A file that cannot be opened gives the same empty array as an empty one, so a before/after
// comparison also holds for a file that is gone both times.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The caller must make sure that four bytes exist from at onwards. Each byte goes through quint8
// first, because a signed char of 0x80 or more would otherwise spread its sign bit over the higher
// bytes. Bytes 10 27 00 00 give 0x2710, which is 10000.
quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

// The format's own tools: the encoder of a file name's type from a WAV, and
// its reference decoder back to a WAV.
struct XiphTool {
    const char *extension;
    // The first word is the program; runTool() puts the real paths in place of the two marks.
    QStringList encode, decode; // %in, %out
};
const XiphTool XiphTools[] = {
    {".flac", {"flac", "-s", "-f", "-o", "%out", "%in"}, {"flac", "-s", "-d", "-f", "-o", "%out", "%in"}},
    {".ogg", {"oggenc", "-Q", "-o", "%out", "%in"}, {"oggdec", "-Q", "-o", "%out", "%in"}},
    {".opus", {"opusenc", "--quiet", "%in", "%out"}, {"opusdec", "--quiet", "%in", "%out"}},
};

// Returns a pointer into the static table, or null for WAV and MP3 names, which callers take to
// mean that no outside tool is needed. The match is case-sensitive.
const XiphTool *xiphTool(const QString &path)
{
    for (const XiphTool &t : XiphTools)
        if (path.endsWith(QLatin1String(t.extension)))
            return &t;
    return nullptr;
}

// Takes the argument list by value because it is rewritten and its first element removed. A
// program that does not start, crashes, exits with a non-zero code or runs longer than 60 seconds
// gives false.
bool runTool(QStringList args, const QString &in, const QString &out)
{
    for (QString &a : args)
        a.replace(QLatin1String("%in"), in).replace(QLatin1String("%out"), out);
    QProcess p;
    p.start(args.takeFirst(), args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The sound of a file without its tags: a WAV's data chunk; an MPEG file
// without its ID3v2 tag in front and its ID3v1 tag behind; for FLAC, Ogg
// Vorbis and Opus, what their reference decoder makes of the file.
QByteArray soundBytes(const QString &path)
{
    if (const XiphTool *tool = xiphTool(path)) {
        const QString decoded = path + QStringLiteral(".decoded.wav");
        // An earlier decode of the same file is removed first; otherwise a decoder that failed
        // could leave the old WAV behind, and the sound would wrongly compare as unchanged.
        QFile::remove(decoded);
        EXPECT_TRUE(runTool(tool->decode, path, decoded)) << tool->decode.first().toStdString();
        // The decoded name ends in .wav, so xiphTool() finds nothing for it and this second call
        // goes on to the RIFF branch.
        return soundBytes(decoded);
    }
    const QByteArray b = readBytes(path);
    if (b.startsWith("RIFF")) {
        // Chunks begin after the 12 bytes of RIFF, size and WAVE. The condition keeps a full
        // 8-byte chunk header inside the buffer, which le32() relies on.
        for (qsizetype at = 12; at + 8 <= b.size();) {
            const quint32 size = le32(b, at + 4);
            if (b.mid(at, 4) == "data")
                return b.mid(at + 8, size);
            // Chunks are padded to an even length and the pad byte is not counted in the size: a
            // chunk of 5 bytes at 12 puts the next one at 12 + 8 + 5 + 1 = 26. Without the last
            // term the walk would lose its place after an odd-sized chunk.
            at += 8 + size + (size & 1);
        }
        return {};
    }
    qsizetype from = 0;
    // The ID3v2 size holds seven bits in each byte and leaves out the 10-byte header. Size bytes
    // 00 00 02 01 mean 2 * 128 + 1 = 257, so the sound starts at 267.
    if (b.startsWith("ID3") && b.size() >= 10)
        from = 10 + ((quint8(b[6]) << 21) | (quint8(b[7]) << 14) | (quint8(b[8]) << 7) | quint8(b[9]));
    qsizetype to = b.size();
    // An ID3v1 tag is the last 128 bytes and begins with TAG. The first test keeps the position
    // from going negative in a short file and from reaching back into the ID3v2 tag.
    if (to - 128 >= from && b.mid(to - 128, 3) == "TAG")
        to -= 128;
    return b.mid(from, to - from);
}

// Each test gets its own program folder, engine, model and scripted prompts. current() makes a
// sound file, names it in track and fills the boxes for it; the test then edits the boxes through
// the model, runs a command, and reads the result back from the file, the model and prompts.boxes.
class TagEditor : public ::testing::Test
{
  protected:
    // The engine has to be loaded and initialised before it is asked for genre names. All 256
    // numbers are entered in order, so an index in the genre box equals the genre number in the
    // tag. Loading the histories also creates their files, which later tests make read-only or
    // read back.
    void SetUp() override
    {
        ASSERT_TRUE(engine.load(folder.path())) << engine.errorString().toStdString();
        ASSERT_TRUE(engine.init());
        QStringList genres;
        for (int n = 0; n < 256; ++n)
            genres << tags::TagEditorModel::genreEntry(n, engine.getGenre(n), true);
        model.setGenreEntries(genres);
        ASSERT_TRUE(model.loadArtistHistory());
        ASSERT_TRUE(model.loadAlbumHistory());
    }
    // A tone file that is the current track, with the boxes filled for it.
    QString current(const QString &name, const TagFields &fields = {}, int genre = -1)
    {
        const QString path = folder.file(name);
        // The tone is first written as a WAV under the final name, whatever its extension; the
        // branches below then replace it with a real MP3, FLAC, Ogg or Opus file.
        EXPECT_TRUE(testsupport::writeToneWav(path, 0.5));
        if (name.endsWith(QLatin1String(".mp3"))) {
            EXPECT_TRUE(toMp3(path));
        }
        if (const XiphTool *tool = xiphTool(path)) {
            const QString wav = path + QStringLiteral(".wav");
            // The WAV moves aside so that the encoder can read it and write its output under the
            // name the test asked for.
            QFile::rename(path, wav);
            EXPECT_TRUE(runTool(tool->encode, wav, path)) << tool->encode.first().toStdString();
        }
        // The current track and the file the boxes are filled for are set to the same path here;
        // registration is refused when the two differ.
        track = path;
        model.fill(path, fields, genre);
        return path;
    }
    // The WAV at path re-encoded as MP3 in its place, by the engine.
    bool toMp3(const QString &path)
    {
        const QString wav = path + QStringLiteral(".wav");
        QFile::rename(path, wav);
        int settings[4] = {};
        if (!engine.encodeOpen(wav, settings) || !engine.encodeStart(path))
            return false;
        int percent = 0;
        // The conversion runs while this loop polls it: state 1 means wait, up to 1000 times 10
        // ms, about ten seconds. After that only state 2 together with an existing output file
        // counts as success.
        for (int i = 0; i < 1000 && engine.getConvertState(&percent) == 1; ++i)
            QThread::msleep(10);
        return engine.getConvertState(&percent) == 2 && QFile::exists(path);
    }
    TagInfo readTag(const QString &path)
    {
        const std::optional<TagInfo> t = engine.getFileTagInfoEX(path);
        EXPECT_TRUE(t);
        // A failed read has already been recorded by the check above; the blank record lets the
        // caller's comparisons run without touching an empty optional.
        return t.value_or(TagInfo{});
    }
    // The size goes along because a text can fill its field to the last byte, leaving no
    // terminator to stop at.
    static QString text(const char *field, int size) { return Engine::text(field, size); }

    // Members are built in this order: the model needs the folder's path, and the commands are
    // built last from the model, engine and prompts.
    testsupport::ProgramFolder folder;
    Engine engine;
    testsupport::ScriptedPrompts prompts;
    tags::TagEditorModel model{folder.path()};
    QString track;
    // The lambda reads track at each call, so a test can change the current track without
    // refilling the boxes.
    tags::TagEditorCommands commands{model, engine, prompts, [this] { return track; }};
};

TEST_F(TagEditor, RegistrationWritesEveryFieldAndLeavesTheSoundAsItWas)
{
    // The fields stand in the order title, artist, album, year, track, comment; the shorter
    // initialisers in later tests count on it.
    const TagFields f{QStringLiteral("日本語のタイトル"),
                      QStringLiteral("歌手"),
                      QStringLiteral("アルバム"),
                      QStringLiteral("2001"),
                      QStringLiteral("7"),
                      QStringLiteral("コメント, \"引用\"")};
    for (const char *name : {"a.wav", "b.mp3", "c.flac", "d.ogg", "e.opus"}) {
        SCOPED_TRACE(name);
        const QString path = current(QString::fromLatin1(name), {}, -1);
        const QByteArray sound = soundBytes(path);
        // Two empty results would compare equal, so a sound that could not be extracted must stop
        // the test before the registration.
        ASSERT_FALSE(sound.isEmpty());
        model.editFields(f);
        model.editGenreIndex(17);
        ASSERT_TRUE(commands.registerTag()) << prompts.titles().join(',').toStdString();
        const TagInfo t = readTag(path);
        EXPECT_EQ(text(t.Title, sizeof t.Title), f.title);
        EXPECT_EQ(text(t.Artist, sizeof t.Artist), f.artist);
        EXPECT_EQ(text(t.Album, sizeof t.Album), f.album);
        EXPECT_EQ(text(t.Year, sizeof t.Year), f.year);
        EXPECT_EQ(text(t.Comment, sizeof t.Comment), f.comment);
        EXPECT_EQ(t.GenreNumber, 17);
        EXPECT_EQ(t.TrackNumber, 7);
        EXPECT_EQ(soundBytes(path), sound) << "the sound frames are untouched";
        // Done: the boxes are cleared, the window closes.
        EXPECT_EQ(model.fields(), TagFields{});
        EXPECT_EQ(model.genreText(), QStringLiteral("000 - Blues"));
    }
    EXPECT_TRUE(prompts.boxes.isEmpty());
}

TEST_F(TagEditor, TextsAreCutToTheirFieldsOnACharacterBoundary)
{
    const QChar kanji(0x6F22); // three bytes in UTF-8
    const struct {
        const char *what;
        QString typed;
        QByteArray field; // the record's bytes, padded with spaces
        bool year;
    } Cases[] = {
        {"129 characters", QString(129, QLatin1Char('t')), QByteArray(128, 't'), false},
        {"a six-character year", QStringLiteral("200123"), QByteArray("20012"), true},
        {"a short year", QStringLiteral("99"), QByteArray("99   "), true},
        // 50 kanji are 150 bytes: 42 whole characters fit in 128.
        {"50 Japanese characters", QString(50, kanji), QString(42, kanji).toUtf8() + "  ", false},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.what);
        TagFields f;
        (c.year ? f.year : f.title) = c.typed;
        // record() needs no file or engine, so the exact bytes can be checked here. The genre
        // number comes second and the track number third.
        const TagInfo t = tags::TagEditorCommands::record(f, 3, 9);
        // The arrays are built with the full field size so that the padding is compared too: 42
        // kanji take 126 bytes, and two spaces fill the field to 128.
        EXPECT_EQ(c.year ? QByteArray(t.Year, sizeof t.Year) : QByteArray(t.Title, sizeof t.Title), c.field);
        EXPECT_EQ(t.GenreNumber, 3);
        EXPECT_EQ(t.TrackNumber, 9);
        // The genre travels as a number; its name field stays all zero bytes, unlike the
        // space-padded texts.
        EXPECT_EQ(QByteArray(t.GenreName, sizeof t.GenreName), QByteArray(sizeof t.GenreName, '\0'));
    }
    // And through the engine: the cut Japanese title comes back whole.
    const QString path = current(QStringLiteral("cut.wav"));
    model.editFields({QString(50, kanji), {}, {}, {}, {}, {}});
    ASSERT_TRUE(commands.registerTag());
    EXPECT_EQ(text(readTag(path).Title, 128), QString(42, kanji));
}

TEST_F(TagEditor, HistoryRule)
{
    const struct {
        const char *what;
        QStringList before;
        QString typed;
        QStringList after;
    } Cases[] = {
        {"abc over ABC moves ABC to the top", {"x", "ABC"}, "abc", {"ABC", "x"}},
        {"an empty box changes nothing", {"x", "y"}, "", {"x", "y"}},
        {"a new text goes on top", {"x"}, "Neu", {"Neu", "x"}},
        {"the first entry", {}, "Only", {"Only"}},
        {"the one on top again", {"Same", "x"}, "Same", {"Same", "x"}},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.what);
        tags::TagHistory history(folder.file(QStringLiteral("h.txt")));
        // add() puts a text on top, so the wanted list is entered from its end: for x, ABC it adds
        // ABC and then x.
        for (auto it = c.before.rbegin(); it != c.before.rend(); ++it)
            history.add(*it);
        ASSERT_EQ(history.entries(), c.before);
        history.add(c.typed);
        EXPECT_EQ(history.entries(), c.after);
    }
    // Through a registration: the tag holds what was typed, the history keeps
    // its spelling; the same album twice is one entry; an empty artist box
    // still rewrites Artist.txt.
    const QString path = current(QStringLiteral("h.wav"));
    model.editFields({{}, QStringLiteral("ABC"), QStringLiteral("Album"), {}, {}, {}});
    ASSERT_TRUE(commands.registerTag());
    // A successful registration clears the boxes, so they are filled for the file again before the
    // next edit.
    model.fill(path, {}, -1);
    model.editFields({{}, QStringLiteral("abc"), QStringLiteral("Album"), {}, {}, {}});
    ASSERT_TRUE(commands.registerTag());
    const TagInfo t = readTag(path);
    EXPECT_EQ(text(t.Artist, sizeof t.Artist), QStringLiteral("abc"));
    EXPECT_EQ(model.artistHistory(), QStringList{"ABC"});
    EXPECT_EQ(model.albumHistory(), QStringList{"Album"});
    QFile::remove(model.artistFilePath());
    model.fill(path, {}, -1);
    ASSERT_TRUE(commands.registerTag());
    // The removed file comes back from the entries in memory, each in quotes and ended by CR LF.
    EXPECT_EQ(readBytes(model.artistFilePath()), QByteArray("\"ABC\"\r\n"));
}

TEST_F(TagEditor, HistoryEntriesComeBackWholeAtTheNextStart)
{
    // Each text holds something that could upset a quoted line: a comma, a quote inside, quotes at
    // both ends, or a space in front.
    const QStringList artists{"Earth, Wind & Fire", "a\"b", "\"Weird Al\"", " leading space", "歌手, 二人"};
    const QString path = current(QStringLiteral("r.wav"));
    for (const QString &a : artists) {
        model.fill(path, {}, -1);
        model.editFields({{}, a, a, {}, {}, {}});
        ASSERT_TRUE(commands.registerTag());
    }
    QStringList newestFirst(artists.rbegin(), artists.rend());
    // A second model on the same folder has only the files to go by, so this proves what was saved
    // and not what the first model remembers.
    tags::TagEditorModel restarted(folder.path());
    ASSERT_TRUE(restarted.loadArtistHistory());
    ASSERT_TRUE(restarted.loadAlbumHistory());
    EXPECT_EQ(restarted.artistHistory(), newestFirst);
    EXPECT_EQ(restarted.albumHistory(), newestFirst);
}

TEST_F(TagEditor, ClearWritesNothing)
{
    const QString path =
        current(QStringLiteral("c.wav"), {QStringLiteral("T"), QStringLiteral("A"), {}, {}, {}, {}});
    const QByteArray before = readBytes(path);
    commands.clearBoxes();
    EXPECT_EQ(model.fields(), TagFields{});
    EXPECT_EQ(model.genreText(), QStringLiteral("000 - Blues"));
    EXPECT_EQ(model.genreIndex(), 0);
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(model.filledFor(), path) << "the boxes still belong to the file";
}

TEST_F(TagEditor, TitleIsTheFilesOwnName)
{
    current(QStringLiteral("Blue Sky, \"live\".wav"));
    commands.takeTitle();
    EXPECT_EQ(model.fields().title, QStringLiteral("Blue Sky, \"live\""));
}

TEST_F(TagEditor, TrackBox)
{
    // Blank text counts as 0. A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    // Text that is no number, or a number too large for an int, is refused.
    const struct {
        const char *typed;
        int stored; // -1: refused with a message, nothing written
    } Cases[] = {{"", 0}, {"  ", 0}, {"12", 12}, {"2.5", 2}, {"3.5", 4}, {"x1", -1}, {"99999999999", -1}};
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.typed);
        // The file is written anew for each row, so a number stored by an earlier row cannot
        // satisfy a later check.
        const QString path = current(QStringLiteral("t.wav"));
        const QByteArray before = readBytes(path);
        prompts.boxes.clear();
        model.editFields({QStringLiteral("T"), {}, {}, {}, QString::fromLatin1(c.typed), {}});
        if (c.stored < 0) {
            EXPECT_FALSE(commands.registerTag());
            ASSERT_EQ(prompts.boxes.size(), 1);
            EXPECT_EQ(readBytes(path), before);
            EXPECT_EQ(model.fields().track, QString::fromLatin1(c.typed)) << "the boxes stay";
        } else {
            ASSERT_TRUE(commands.registerTag());
            EXPECT_TRUE(prompts.boxes.isEmpty());
            EXPECT_EQ(readTag(path).TrackNumber, c.stored);
        }
    }
}

TEST_F(TagEditor, OnlyTheFileTheBoxesBelongToIsWritten)
{
    const QString first = current(QStringLiteral("first.wav"), {QStringLiteral("First"), {}, {}, {}, {}, {}});
    const QString second = folder.file(QStringLiteral("second.wav"));
    ASSERT_TRUE(testsupport::writeToneWav(second, 0.5));
    const QByteArray firstBefore = readBytes(first), secondBefore = readBytes(second);
    // The current track moved on (or was closed) since the boxes were filled.
    for (const QString &now : {second, QString()}) {
        // Only the answer of the commands' lambda changes; the boxes still belong to the first
        // file. The empty string stands for no open track.
        track = now;
        prompts.boxes.clear();
        EXPECT_FALSE(commands.registerTag());
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].icon, common::MessageBox::Icon::Warning);
        EXPECT_EQ(readBytes(first), firstBefore);
        EXPECT_EQ(readBytes(second), secondBefore);
        EXPECT_EQ(model.fields().title, QStringLiteral("First"));
    }
}

TEST_F(TagEditor, RefusedTagWritesAreReported)
{
    // Permission bits do not hold back root, so the read-only case needs an ordinary user. When
    // this call returns true, the present run checks nothing more.
    if (testsupport::rerunAsUser())
        return;
    const struct {
        const char *what;
        // Runs after the boxes are filled, so the registration meets a file that changed in the
        // meantime.
        std::function<void(const QString &)> spoil;
        const char *reason;
    } Cases[] = {
        {"read-only file", [](const QString &p) { QFile::setPermissions(p, QFileDevice::ReadOwner); },
         "ファイルが読み取り専用になっています。"},
        {"vanished file", [](const QString &p) { QFile::remove(p); }, "ファイルが見つかりません。"},
        {"not a sound file",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write(QByteArray(3000, '\x5a'));
         },
         "サウンドファイルではないか、壊れています。"},
        // A writable song in a read-only folder is tagged in place (see the
        // tag-write tests), so the folder alone is no refusal here.
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.what);
        // Each case has a file name of its own; the file made read-only by the first case could
        // not be overwritten by the next.
        const QString path = current(QStringLiteral("%1.wav").arg(QString::fromLatin1(c.what)),
                                     {QStringLiteral("New"), QStringLiteral("Artist"), {}, {}, {}, {}});
        c.spoil(path);
        // Read after the spoiling: the refused registration must leave the spoiled file as it is,
        // not restore the original.
        const QByteArray before = readBytes(path);
        prompts.boxes.clear();
        EXPECT_FALSE(commands.registerTag());
        ASSERT_EQ(prompts.boxes.size(), 1);
        EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("タグ書き込みエラー"));
        // The reason alone: no sentence of the engine's own follows it.
        EXPECT_EQ(prompts.boxes[0].lines,
                  QStringList({QStringLiteral("タグを書き込めませんでした。"), QString::fromUtf8(c.reason)}));
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(model.fields().title, QStringLiteral("New")) << "the window keeps its boxes";
        // The tag is written before the histories, so a refused tag leaves the artist out of the
        // list in memory as well.
        EXPECT_TRUE(model.artistHistory().isEmpty());
    }
}

TEST_F(TagEditor, AnArtistHistoryReadInPartIsKeptUnlessTheUserSaysYes)
{
    // More artists than a history takes: the start is read, the file marked.
    QByteArray many;
    for (int i = 0; i < 40000; ++i)
        many += "\"artist " + QByteArray::number(i) + "\"\r\n";
    // A second program folder keeps the oversized history away from the fixture's own model. The
    // commands made for it share the fixture's engine, prompts and track, so the file made by
    // current() counts as their current track too.
    testsupport::ProgramFolder other;
    tags::TagEditorModel full(other.path());
    other.write(QStringLiteral("Artist.txt"), many);
    ASSERT_TRUE(full.loadArtistHistory());
    ASSERT_EQ(full.artistHistory().size(), common::DataFile::MaxEntries);
    tags::TagEditorCommands fullCommands(full, engine, prompts, [this] { return track; });
    const QString path = current(QStringLiteral("song.wav"));
    full.fill(path, {QStringLiteral("Title"), QStringLiteral("New artist"), {}, {}, {}, {}}, -1);
    prompts.answers << common::Answer::No;
    EXPECT_FALSE(fullCommands.registerTag());
    // The first box asks whether to overwrite the file; the second reports that the answer No left
    // it unsaved, which is why the registration returns false.
    ASSERT_EQ(prompts.boxes.size(), 2);
    EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("データファイル保存の確認"));
    EXPECT_EQ(prompts.boxes[1].lines.value(1),
              QStringLiteral(
                  "一部しか読み込めなかったファイルなので、残りの項目が消えないよう上書きしませんでした。"));
    // Comparing inside EXPECT_TRUE keeps a failure from printing both 40000-line contents.
    EXPECT_TRUE(other.read(QStringLiteral("Artist.txt")) == many) << "the file holds what it held";
}

TEST_F(TagEditor, ReadOnlyArtistFileStopsTheRegistrationAfterTheTag)
{
    if (testsupport::rerunAsUser())
        return;
    const QString path =
        current(QStringLiteral("ro.wav"),
                {QStringLiteral("Kept"), QStringLiteral("Artist"), QStringLiteral("Album"), {}, {}, {}});
    // The steps run in the order tag, artist file, album file, closing. Making the second one fail
    // shows that the tag stays written while the album file is not saved and the window is not
    // closed.
    QFile::setPermissions(model.artistFilePath(), QFileDevice::ReadOwner);
    int closed = 0;
    QObject::connect(&model, &tags::TagEditorModel::closeRequested, [&closed] { ++closed; });
    EXPECT_FALSE(commands.registerTag());
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("Lirandel"));
    EXPECT_EQ(prompts.boxes[0].lines,
              QStringList({QStringLiteral("リストファイルを書き込めません。"),
                           QStringLiteral("読み取り専用になっている可能性があります。")}));
    EXPECT_EQ(text(readTag(path).Title, 128), QStringLiteral("Kept")) << "the tag is written";
    EXPECT_EQ(closed, 0) << "the window stays open";
    EXPECT_EQ(model.fields().title, QStringLiteral("Kept"));
    EXPECT_TRUE(readBytes(model.albumFilePath()).isEmpty()) << "the album history stays unsaved";
}

TEST_F(TagEditor, HistoryDeletionsAskFirst)
{
    const QString path = current(QStringLiteral("d.wav"));
    model.editFields({{}, QStringLiteral("Artist"), QStringLiteral("Album"), {}, {}, {}});
    ASSERT_TRUE(commands.registerTag());
    // The answers are used up in order, one for each question, so the first deletion is refused
    // and the second goes ahead.
    prompts.answers << common::Answer::No << common::Answer::Yes;
    commands.deleteArtistHistory(); // No
    EXPECT_EQ(model.artistHistory(), QStringList{"Artist"});
    commands.deleteArtistHistory(); // Yes
    EXPECT_TRUE(model.artistHistory().isEmpty());
    // The deletion reaches the file at once, without waiting for another registration.
    EXPECT_TRUE(readBytes(model.artistFilePath()).isEmpty());
    EXPECT_EQ(model.albumHistory(), QStringList{"Album"});
    prompts.answers << common::Answer::Yes;
    commands.deleteAlbumHistory();
    EXPECT_TRUE(readBytes(model.albumFilePath()).isEmpty());
    // Three deletions, three questions: the registration at the start showed no box of its own.
    ASSERT_EQ(prompts.boxes.size(), 3);
    EXPECT_EQ(prompts.boxes[0].buttons, common::MessageBox::Buttons::YesNo);
    (void)path;
}

} // namespace
