// Why a file could not be read or written, in the program's Japanese: one
// table for the tag editor, the conversions and the saves. System errors are
// told apart by what the failing call worked on (a read-only folder is not a
// read-only file); the engine's own failures by its sentence.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

#include "AsUser.h"
#include "common/FailureReason.h"

using common::FailureReason;
using On = common::FailureReason::On;

// The pair of errno and On picks the sentence, so one number can have several: EACCES reads as a
// read-only file for File, a folder without write permission for Folder, and a file that may not
// be opened for Reading. ENOSPC reads the same for File and Folder, since the full disk is the
// cause either way.
TEST(FailureReason, SystemErrorsByWhatTheCallWorkedOn)
{
    const struct {
        int error;
        On on;
        const char *japanese;
    } Cases[] = {
        {ENOSPC, On::File, "ディスクの空き容量が足りません。"},
        {ENOSPC, On::Folder, "ディスクの空き容量が足りません。"},
        {EROFS, On::File, "ファイルは読み取り専用のディスクにあります。"},
        {EROFS, On::Folder, "フォルダが読み取り専用のディスクにあります。"},
        {EACCES, On::File, "ファイルが読み取り専用になっています。"},
        {EACCES, On::Folder, "フォルダに書き込む権限がありません。"},
        {EACCES, On::Reading, "ファイルを開く権限がありません。"},
        {EPERM, On::Folder, "フォルダに書き込む権限がありません。"},
        {ENOENT, On::File, "ファイルが見つかりません。"},
        {ENOENT, On::Reading, "ファイルが見つかりません。"},
        {ENOENT, On::Folder, "フォルダが見つかりません。"},
        {ENOTDIR, On::Folder, "フォルダが見つかりません。"},
        {ENAMETOOLONG, On::File, "ファイル名が長すぎます。"},
        {ENAMETOOLONG, On::Folder, "ファイル名が長すぎます。"},
        {EISDIR, On::File, "同じ名前のフォルダがあります。"},
        {EEXIST, On::Folder, "同じ名前のファイルが既に存在します。"},
        {EDQUOT, On::File, "ディスクの使用量が上限に達しています。"},
        {EIO, On::Reading, "ディスクの読み書きに失敗しました。"},
    };
    // toStdString() gives UTF-8, so the comparison with the table's literal is by content. The
    // number and the On value in the message identify the failing row.
    for (const auto &c : Cases)
        EXPECT_EQ(FailureReason::ofSystemError(c.error, c.on).toStdString(), c.japanese)
            << c.error << " on " << int(c.on);
    // Zero means no error was noted. The empty result, here and for a number outside the table, is
    // how a caller learns that it must find other words.
    EXPECT_TRUE(FailureReason::ofSystemError(0, On::File).isEmpty());
    EXPECT_TRUE(FailureReason::ofSystemError(EPROTO, On::File).isEmpty())
        << "not in the table: the caller's words";
}

// Covers the order in which ofEngine decides: first the noted number with its On, then the
// engine's sentence, last the caller's fallback text.
TEST(FailureReason, NotedSystemErrorWinsOverTheSentence)
{
    // The sentence says "read-only" (the disk's words for EROFS) about the
    // folder the new file was to go in: the folder is meant, not a file.
    const QString said = QStringLiteral("Cannot write in the folder /m: Read-only file system.");
    // By its sentence alone this failure would read 保存先のフォルダに書き込めません。, as the sentence table below
    // expects. Getting the read-only disk text instead shows that EROFS was used.
    EXPECT_EQ(FailureReason::ofEngine({EROFS, On::Folder}, said, QStringLiteral("other")),
              QStringLiteral("フォルダが読み取り専用のディスクにあります。"));
    // This sentence gives no cause, so the disk-full text can only come from ENOSPC.
    EXPECT_EQ(FailureReason::ofEngine({ENOSPC, On::File}, QStringLiteral("Cannot write the WAV file."),
                                      QStringLiteral("other")),
              QStringLiteral("ディスクの空き容量が足りません。"));
    // No number noted, or one the table lacks: the sentence decides.
    EXPECT_EQ(FailureReason::ofEngine({}, QStringLiteral("The file /m/a.wav is not an MP3 file."),
                                      QStringLiteral("other")),
              QStringLiteral("MP3ファイルではありません。"));
    // Neither the number nor the sentence is known, so the fallback comes back unchanged.
    EXPECT_EQ(FailureReason::ofEngine({EPROTO, On::File}, QStringLiteral("Something new."),
                                      QStringLiteral("other")),
              QStringLiteral("other"));
}

// Sentences that share words must still be told apart. "Permission denied" occurs in three rows
// with three results, and "No space left on device" wins over the folder named before it. The
// sample rate and the channel count are carried over into the Japanese text.
TEST(FailureReason, SentencesMapToTheirJapaneseReason)
{
    const struct {
        const char *engine;
        const char *japanese;
    } Cases[] = {
        {"This is a named pipe, not a sound file: /tmp/x",
         "名前付きパイプです。サウンドファイルではありません。"},
        {"This is a device, not a sound file: /dev/zero", "デバイスです。サウンドファイルではありません。"},
        {"This is a socket, not a sound file: /run/s", "ソケットです。サウンドファイルではありません。"},
        {"This is a folder, not a sound file: /home", "フォルダです。サウンドファイルではありません。"},
        {"The sample rate 532288 Hz is not supported.",
         "サンプリング周波数 532288 Hz には対応していません。"},
        {"A sound with 9 channels is not supported.", "9 チャンネルの音声には対応していません。"},
        {"A sound without channels is not supported.", "チャンネルのない音声には対応していません。"},
        {"The file /m/a.mp3 already exists.", "同じ名前のファイルが既に存在します。"},
        {"A conversion is already running.", "別のファイルを変換中です。"},
        {"Cannot write the MP3 file.", "ファイルを書き込めませんでした。"},
        {"Cannot write the file /m/a.wav: No space left on device.", "ディスクの空き容量が足りません。"},
        {"Cannot write in the folder /m: No space left on device.", "ディスクの空き容量が足りません。"},
        {"Cannot write in the folder /m: Permission denied.", "保存先のフォルダに書き込めません。"},
        {"Cannot write in the folder /m: Read-only file system.", "保存先のフォルダに書き込めません。"},
        {"The file is read-only: Permission denied.", "ファイルが読み取り専用になっています。"},
        {"The file cannot be opened (Permission denied): /m/a.wav", "ファイルを開く権限がありません。"},
        {"The file /m/a.wav is not a WAV file that can be encoded.",
         "エンコードできるWAVファイルではありません。"},
        {"The file /m/a.wav is not an MP3 file.", "MP3ファイルではありません。"},
        {"The file holds no MPEG audio.", "サウンドファイルではないか、壊れています。"},
    };
    // A sentence that is not recognised comes back as "other", so a changed engine wording shows
    // up here as a mismatch.
    for (const auto &c : Cases)
        EXPECT_EQ(
            FailureReason::ofSentence(QString::fromUtf8(c.engine), QStringLiteral("other")).toStdString(),
            c.japanese)
            << c.engine;
    EXPECT_EQ(FailureReason::ofSentence(QStringLiteral("Something new."), QStringLiteral("other")),
              QStringLiteral("other"));
}

TEST(FailureReason, TheNamedFileDoesNotDecide)
{
    // A file called read-only... that already exists is an existing file, not a read-only one.
    const QString path = QStringLiteral("/m/The file is read-only, not a sound file.mp3");
    // The path holds two phrases that select other reasons when the engine says them: "The file is
    // read-only" and "not a sound file". Passing the path in the last argument keeps its words
    // from being matched.
    EXPECT_EQ(
        FailureReason::ofSentence(QStringLiteral("The file ") + path + QStringLiteral(" already exists."),
                                  QStringLiteral("other"), {path}),
        QStringLiteral("同じ名前のファイルが既に存在します。"));
}

TEST(FailureReason, ProbeTellsTheFolderFromTheFile)
{
    // Must come before anything is made: root ignores the modes set below, so as root the child
    // process does the checking and this one returns.
    if (testsupport::rerunAsUser())
        return;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString kept = dir.filePath(QStringLiteral("kept.txt"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The file has to exist before it loses its write permission; from here on its owner can only
    // read it.
    ASSERT_TRUE(QFile::setPermissions(kept, QFileDevice::ReadOwner));
    // The execute bit stays so that names inside can still be looked up. Only making a new entry
    // fails, which is the case wanted here.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("a folder"))));

    // The paths rely on what was made above. For example, kept is a plain file, so
    // kept.txt/new.txt fails with ENOTDIR and the blame goes to the folder part. A name of 300
    // bytes is over the usual limit of 255.
    const struct {
        QString path;
        int error;
        On on;
    } Cases[] = {
        {dir.filePath(QStringLiteral("fresh.txt")), 0, On::File},
        {QDir(locked).filePath(QStringLiteral("new.txt")), EACCES, On::Folder},
        {kept, EACCES, On::File},
        {dir.filePath(QStringLiteral("gone/new.txt")), ENOENT, On::Folder},
        {QDir(kept).filePath(QStringLiteral("new.txt")), ENOTDIR, On::Folder},
        {dir.filePath(QString(300, QLatin1Char('n'))), ENAMETOOLONG, On::File},
        {dir.filePath(QStringLiteral("a folder")), EISDIR, On::File},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FailureReason::SystemError e = FailureReason::probeWrite(c.path);
        EXPECT_EQ(e.error, c.error);
        // Without an error there is nothing to blame, so On is compared only for failures; the
        // value in the fresh.txt row is a filler.
        if (c.error) {
            EXPECT_EQ(int(e.on), int(c.on));
        }
    }
    // ofWrite goes from a path straight to the sentence, and both results match the EACCES rows of
    // the first test for Folder and File.
    EXPECT_EQ(
        FailureReason::ofWrite(QDir(locked).filePath(QStringLiteral("new.txt")), QStringLiteral("other")),
        QStringLiteral("フォルダに書き込む権限がありません。"));
    EXPECT_EQ(FailureReason::ofWrite(kept, QStringLiteral("other")),
              QStringLiteral("ファイルが読み取り専用になっています。"));
    // More than the disk holds.
    EXPECT_EQ(FailureReason::probeWrite(dir.filePath(QStringLiteral("huge.txt")), qint64(1) << 62).error,
              ENOSPC);
    // Entries can be removed from a folder only while it is writable, so the permission is given
    // back before dir's destructor clears the tree. The read-only kept.txt needs no such step,
    // because removing it depends on the mode of its folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
