// The engine's last-error sentences in the program's Japanese: one table for
// the tag editor and the conversions.
#include <gtest/gtest.h>

#include "common/EngineErrors.h"

using common::EngineErrors;

// Each row uses the same fallback, "other", so a sentence that matches nothing fails its row.
// Several rows share words: "Permission denied" stands in three of them and gives three different
// reasons, and a write error that names a full disk gives the disk reason, not the general one.
// Numbers such as 532288 and 9 are carried over into the Japanese text.
TEST(EngineErrors, SentencesMapToTheirJapaneseReason)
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
        {"Cannot write in the folder /m: Permission denied.", "保存先のフォルダに書き込めません。"},
        {"The file is read-only: Permission denied.", "ファイルが読み取り専用になっています。"},
        {"The file cannot be opened (Permission denied): /m/a.wav", "ファイルを開く権限がありません。"},
        {"The file /m/a.wav is not a WAV file that can be encoded.",
         "エンコードできるWAVファイルではありません。"},
        {"The file /m/a.wav is not an MP3 file.", "MP3ファイルではありません。"},
        {"The file holds no MPEG audio.", "サウンドファイルではないか、壊れています。"},
    };
    // Comparing as UTF-8 std::string lets gtest print both sentences as text when a row fails.
    for (const auto &c : Cases)
        EXPECT_EQ(EngineErrors::reason(QString::fromUtf8(c.engine), QStringLiteral("other")).toStdString(),
                  c.japanese)
            << c.engine;
    // An unknown sentence returns the caller's fallback unchanged.
    EXPECT_EQ(EngineErrors::reason(QStringLiteral("Something new."), QStringLiteral("other")),
              QStringLiteral("other"));
}

TEST(EngineErrors, TheNamedFileDoesNotDecide)
{
    // A file called read-only... that already exists is an existing file, not a read-only one.
    const QString path = QStringLiteral("/m/read-only, not a sound file.mp3");
    // The third argument lists the paths the sentence may name. This path contains "read-only" and
    // "not a sound file", both wordings that have reasons of their own in the table above, so its
    // text must not take part in the match.
    EXPECT_EQ(EngineErrors::reason(QStringLiteral("The file ") + path + QStringLiteral(" already exists."),
                                   QStringLiteral("other"), {path}),
              QStringLiteral("同じ名前のファイルが既に存在します。"));
}
