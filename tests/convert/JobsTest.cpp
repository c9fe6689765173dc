// The engine's jobs as the progress window reports them: done, refused with
// the engine's reason in Japanese, stopped by "中止" or by a command that ends
// an encode, and the exit question; an existing target; RMP and back.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

#include "AsUser.h"
#include "ConvertFixture.h"
#include "player/Sequencer.h"
#include "player/Transport.h"
#include "settings/Options.h"
#include "songlist/SongList.h"

using namespace converttest;
using common::Answer;

namespace
{

// The MPEG frames of an MP3 file: without its ID3v2 tag in front and its ID3v1 tag at the end.
QByteArray mpegFrames(const QByteArray &bytes)
{
    qsizetype start = 0;
    // An ID3v2 header is ten bytes: the mark, version and flags in bytes 0 to 5, the length of
    // what follows in bytes 6 to 9. A file shorter than that has no length to read, so start stays
    // 0.
    if (bytes.startsWith("ID3") && bytes.size() >= 10) {
        auto b = [&](int i) { return qsizetype(uchar(bytes[i]) & 0x7F); };
        // The length is stored with seven bits to a byte, hence the mask and the shifts by 7.
        // Length bytes 0, 0, 2, 1 give (2 << 7) | 1 = 257, and with the header's own ten bytes the
        // frames start at 267.
        start = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
    }
    qsizetype end = bytes.size();
    // An ID3v1 tag is the last 128 bytes and begins with "TAG". The size check comes first so that
    // the tag can't reach back into the ID3v2 tag, which would leave end before start.
    if (end >= start + 128 && bytes.mid(end - 128, 3) == "TAG")
        end -= 128;
    return bytes.mid(start, end - start);
}

} // namespace

struct LongEncode : ConvertTest {
    // An encode of an hour of sound, long enough to be stopped while it runs.
    QString source;
    void startLongEncode()
    {
        source = file(QStringLiteral("long source.wav"));
        ASSERT_TRUE(playertest::writeSilentWav(source, 3600));
        open(source);
        // The name has to wait in the queue before mFileEncode() runs, because the command takes
        // it as the answer to its file dialog. It has no extension; the command adds .mp3 itself.
        p->prompts.files.enqueue(file(QStringLiteral("long")));
        c->mFileEncode();
        // The job must still be running when the command returns, or the tests that stop it or
        // watch it would have nothing to work on.
        ASSERT_EQ(c->job().outcome, Outcome::Running) << c->job().status.toStdString();
    }
};

TEST_F(LongEncode, StoppedEncodeLeavesNoFileAndSaysSo)
{
    p->options.setOn(settings::Options::FileClseMsg, false);
    const struct {
        const char *how;
        std::function<void()> stop;
    } Ways[] = {
        {"中止", [this] { c->stopEncode(); }},
        {"停止", [this] { p->player.transport().stop(); }},
        {"mFileClose", [this] { p->player.mFileClose(); }},
        {"next at the end of the list",
         [this] {
             p->options.setOn(settings::Options::ListReturnMode01, false);
             // The list needs an entry to select, but only one: the check keeps a list that
             // already has songs from growing.
             if (p->songs.count() == 0)
                 p->songs.appendEntry({QStringLiteral("long source"), source});
             p->songs.SelectEntry(p->songs.count() - 1);
             // With the return option off and the last entry selected, there is no entry to go on
             // to, so next() ends the playing, and the encode with it.
             p->sequencer.next();
         }},
    };
    for (const auto &w : Ways) {
        SCOPED_TRACE(w.how);
        // Each way begins with a new encode to the same name. That works only because the way
        // before left no output; a leftover file would bring up the overwrite question.
        startLongEncode();
        // The spy is made after the start, so the signals it counts come from the stop and not
        // from the beginning of the job.
        QSignalSpy changed(c, &Conversions::jobChanged);
        w.stop();
        EXPECT_EQ(finish(), Outcome::Stopped);
        EXPECT_EQ(c->job().status, QStringLiteral("中止しました。書きかけのファイルは削除されました。"));
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(names(), QStringList{QStringLiteral("long source.wav")});
    }
}

TEST_F(LongEncode, ProgressRisesWhileItRuns)
{
    startLongEncode();
    QSignalSpy changed(c, &Conversions::jobChanged);
    QElapsedTimer t;
    t.start();
    // The loop ends at the first percent above 0, at the end of the job or after 30 seconds. A job
    // that never advances then fails the check below instead of hanging the test.
    while (c->isRunning() && c->job().percent == 0 && t.elapsed() < 30000) {
        QThread::msleep(5);
        c->poll();
    }
    EXPECT_GT(c->job().percent, 0);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(finish(), Outcome::Done);
    EXPECT_EQ(c->job().percent, 100);
}

TEST_F(LongEncode, SecondConversionWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    const QString song = mp3(QStringLiteral("song.mp3"));
    startLongEncode();
    open(song); // a new track does not end the encode
    // Boxes shown earlier are dropped, so that index 0 below is the answer to the decode and index
    // 1 the answer to the RMP change.
    p->prompts.boxes.clear();
    for (const bool decode : {true, false}) {
        if (decode)
            c->mFileDecode();
        else
            c->mFileChangeRMP();
        // The refused command must not have replaced the job: after another poll it is still the
        // encode, and still running.
        c->poll();
        EXPECT_EQ(c->job().outcome, Outcome::Running);
        EXPECT_EQ(c->job().kind, Conversions::Kind::Encode);
    }
    ASSERT_EQ(p->prompts.boxes.size(), 2);
    EXPECT_EQ(p->prompts.boxes[0].title, QStringLiteral("デコードエラー"));
    EXPECT_EQ(p->prompts.boxes[0].lines.value(0), QStringLiteral("別のファイルを変換しています。"));
    // The refusal comes before the decode asks where to save. A second dialog here would mean the
    // user had chosen a name for nothing.
    EXPECT_TRUE(p->prompts.dialogs.size() == 1) << "only the encode's own dialog";
}

TEST_F(LongEncode, ExitAsksWhileAConversionRuns)
{
    startLongEncode();
    p->prompts.answers.enqueue(Answer::No);
    p->startup.exitProgram();
    EXPECT_FALSE(p->startup.exited());
    ASSERT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_EQ(p->prompts.boxes[0].lines.value(1), QStringLiteral("変換を中止して終了しますか？"));
    c->poll();
    EXPECT_EQ(c->job().outcome, Outcome::Running) << "No lets it finish";

    p->prompts.answers.enqueue(Answer::Yes);
    p->startup.exitProgram();
    EXPECT_TRUE(p->startup.exited());
    // The names are checked without a call to finish(), so the encode must be stopped and its file
    // removed by the time exitProgram() returns.
    EXPECT_EQ(names(), QStringList{QStringLiteral("long source.wav")}) << "the partial output is removed";
}

TEST_F(ConvertTest, ExistingTargetIsAskedAboutAndReplacedOnlyWhenComplete)
{
    const QString source = wav(QStringLiteral("tone.wav"));
    const QString old = file(QStringLiteral("old.mp3"));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's old file");
    f.close();
    open(source);

    // No: nothing is converted, the old file stays.
    p->prompts.files.enqueue(file(QStringLiteral("old")));
    p->prompts.answers.enqueue(Answer::No);
    c->mFileEncode();
    ASSERT_EQ(p->prompts.boxes.size(), 1);
    EXPECT_EQ(p->prompts.boxes[0].title, QStringLiteral("上書きの確認"));
    EXPECT_EQ(c->job().outcome, Outcome::None);
    EXPECT_EQ(bytes(old), QByteArray("the user's old file"));

    // Yes: the new MP3 takes the name once it is complete, with nothing left beside it.
    p->prompts.files.enqueue(file(QStringLiteral("old.mp3")));
    p->prompts.answers.enqueue(Answer::Yes);
    c->mFileEncode();
    // While the job runs, its output goes to a file of another name. A stop or a failure then
    // costs the user nothing, and the old file is replaced only at the end.
    EXPECT_NE(c->job().written, old) << "the engine never writes over a file";
    EXPECT_EQ(bytes(old), QByteArray("the user's old file")) << "untouched while the job runs";
    ASSERT_EQ(finish(), Outcome::Done) << c->job().status.toStdString();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("old.mp3"), QStringLiteral("tone.wav")}));
    open(old);
    // The old file held plain text, so a track that opens as mp3 shows that the new content really
    // took the name.
    EXPECT_EQ(p->label(12), QStringLiteral("mp3"));

    // The changes have no dialog: an existing file beside is refused and kept.
    const QString rmp = file(QStringLiteral("old.rmp"));
    // The open track is old.mp3, so the change would write old.rmp. A copy of the WAV takes that
    // name first, and its bytes are compared afterwards.
    ASSERT_TRUE(QFile::copy(source, rmp));
    const QByteArray kept = bytes(rmp);
    c->mFileChangeRMP();
    EXPECT_EQ(c->job().outcome, Outcome::Refused);
    EXPECT_EQ(c->job().status, QStringLiteral("変換できませんでした：同じ名前のファイルが既に存在します。"));
    EXPECT_EQ(bytes(rmp), kept);
}

TEST_F(ConvertTest, RmpAndBackGiveTheSameMpegBytes)
{
    const QString song = mp3(QStringLiteral("song, \"one\".mp3"), 2.0);
    const QByteArray original = bytes(song);
    open(song);
    c->mFileChangeRMP();
    ASSERT_EQ(finish(), Outcome::Done) << c->job().status.toStdString();
    const QString rmp = file(QStringLiteral("song, \"one\".rmp"));
    EXPECT_EQ(c->job().target, rmp);
    const QByteArray riff = bytes(rmp);
    EXPECT_TRUE(riff.startsWith("RIFF"));
    // A RIFF file starts with the mark and a four-byte size, so the form type is at offset 8.
    EXPECT_EQ(riff.mid(8, 4), QByteArray("RMP3"));

    // The way back writes to the song's first name, and a change refuses a name that exists. The
    // original has to be moved aside first.
    ASSERT_TRUE(QFile::rename(song, file(QStringLiteral("original.mp3"))));
    open(rmp);
    c->mFileChangeMP3();
    ASSERT_EQ(finish(), Outcome::Done) << c->job().status.toStdString();
    EXPECT_EQ(c->job().target, song);
    EXPECT_EQ(mpegFrames(bytes(song)), mpegFrames(original));
    // Two empty results would also be equal, so the comparison above counts only if frames were
    // found.
    EXPECT_FALSE(mpegFrames(original).isEmpty());
}

TEST_F(ConvertTest, EngineRefusalsAreReportedInJapanese)
{
    const QByteArray mp3Bytes = bytes(mp3(QStringLiteral("real.mp3")));
    const struct {
        const char *what;
        std::function<QString()> make; // the file to open; may spoil it after
        Conversions::Kind kind;
        const char *reason;
    } Cases[] = {
        {"an MP3 named .wav",
         [&] {
             const QString path = file(QStringLiteral("fake.wav"));
             QFile f(path);
             f.open(QIODevice::WriteOnly);
             f.write(mp3Bytes);
             return path;
         },
         Conversions::Kind::Encode, "エンコードできるWAVファイルではありません。"},
        {"a WAV changed to RMP", [&] { return wav(QStringLiteral("tone.wav")); },
         Conversions::Kind::ChangeRmp, "MP3ファイルではありません。"},
        {"an MP3 changed to MP3", [&] { return file(QStringLiteral("real.mp3")); },
         Conversions::Kind::ChangeMp3, "RMPファイルではありません。"},
    };
    for (const auto &k : Cases) {
        SCOPED_TRACE(k.what);
        // make() runs before the names are taken, so the input it writes is part of the list that
        // must stay unchanged.
        open(k.make());
        const QStringList before = names();
        p->prompts.files.enqueue(file(QStringLiteral("target")));
        switch (k.kind) {
        case Conversions::Kind::Encode:
            c->mFileEncode();
            break;
        case Conversions::Kind::ChangeRmp:
            c->mFileChangeRMP();
            break;
        default:
            c->mFileChangeMP3();
            break;
        }
        // Only the encode asks for a file. The changes leave the name in the queue, where the next
        // case would take it as its own answer.
        p->prompts.files.clear();
        EXPECT_EQ(c->job().outcome, Outcome::Refused);
        EXPECT_EQ(c->job().status, QStringLiteral("変換できませんでした：") + QString::fromUtf8(k.reason));
        EXPECT_FALSE(c->job().engineSentence.isEmpty());
        EXPECT_EQ(names(), before);
    }
}

TEST_F(ConvertTest, RefusedFilesAndFoldersAreReportedAndLeaveNothing)
{
    if (testsupport::rerunAsUser())
        return;
    const QString song = mp3(QStringLiteral("song.mp3"));
    const QString locked = file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(music).mkdir(QStringLiteral("locked")));

    // A folder that cannot be written: the decode is refused at its start.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    open(song);
    p->prompts.files.enqueue(QDir(locked).filePath(QStringLiteral("back")));
    c->mFileDecode();
    EXPECT_EQ(c->job().outcome, Outcome::Refused);
    EXPECT_EQ(c->job().status, QStringLiteral("変換できませんでした：フォルダに書き込む権限がありません。"));
    EXPECT_TRUE(QDir(locked).isEmpty());

    // A source that can no longer be read: the encode is refused.
    const QString tone = wav(QStringLiteral("tone.wav"));
    open(tone);
    QFile::setPermissions(tone, QFileDevice::WriteOwner);
    p->prompts.files.enqueue(file(QStringLiteral("out")));
    c->mFileEncode();
    EXPECT_EQ(c->job().outcome, Outcome::Refused);
    EXPECT_EQ(c->job().status, QStringLiteral("変換できませんでした：ファイルを開く権限がありません。"))
        << c->job().engineSentence.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("out.mp3"))));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace
{

// A small file system of its own, mounted for one test: a full disk and a
// read-only disk as the user meets them. Mounting needs root (CI runs as root).
class SmallDisk
{
  public:
    explicit SmallDisk(unsigned long flags, const char *size = "size=256k")
    {
        if (!dir.isValid())
            return;
        mounted = ::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", flags, size) == 0;
        why = mounted ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
    }
    QTemporaryDir dir;
    bool mounted = false;
    QString why;
};

} // namespace

TEST_F(ConvertTest, FullAndReadOnlyDisksAreToldApartFromAReadOnlyFile)
{
    const QString song = mp3(QStringLiteral("song.mp3"), 10.0);
    const QString tone = wav(QStringLiteral("tone.wav"), 10.0);
    SmallDisk full(0, "size=32k");
    SmallDisk readOnly(MS_RDONLY);
    // A container without the right to mount cannot make such disks; the
    // reasons themselves are checked in the common tests.
    if (!full.mounted || !readOnly.mounted)
        GTEST_SKIP() << "cannot mount a small disk here: " << full.why.toStdString();
    const struct {
        const char *what;
        QString source;
        Conversions::Kind kind;
        QString target;
        Outcome outcome;
        const char *status;
    } Cases[] = {
        {"decode to a full disk", song, Conversions::Kind::Decode, full.dir.filePath(QStringLiteral("back")),
         Outcome::Failed, "変換に失敗しました：ディスクの空き容量が足りません。"},
        {"encode to a full disk", tone, Conversions::Kind::Encode, full.dir.filePath(QStringLiteral("out")),
         Outcome::Failed, "変換に失敗しました：ディスクの空き容量が足りません。"},
        {"decode to a read-only disk", song, Conversions::Kind::Decode,
         readOnly.dir.filePath(QStringLiteral("back")), Outcome::Refused,
         "変換できませんでした：フォルダが読み取り専用のディスクにあります。"},
    };
    for (const auto &k : Cases) {
        SCOPED_TRACE(k.what);
        // Neither the 10 s MP3 nor the WAV of its decode fits in 32 KB.
        open(k.source);
        p->prompts.files.enqueue(k.target);
        if (k.kind == Conversions::Kind::Encode)
            c->mFileEncode();
        else
            c->mFileDecode();
        EXPECT_EQ(finish(), k.outcome);
        EXPECT_EQ(c->job().status, QString::fromUtf8(k.status)) << c->job().engineSentence.toStdString();
        EXPECT_TRUE(QDir(full.dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << "the partial output is removed";
    }
}
