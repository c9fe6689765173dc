/*
 * Turns the engine's English error sentence into a Japanese reason for the user by searching it
 * for known phrases. File paths are masked first, then an ordered table is scanned and the first
 * phrase found decides the text. The phrases must stay in step with the engine's wording, because
 * a sentence that matches none gives the caller's fallback.
 */
#include "EngineErrors.h"

#include <QRegularExpression>

namespace common
{

QString EngineErrors::reason(const QString &engineError, const QString &otherwise, const QStringList &paths)
{
    QString said = engineError;
    // A file name may itself hold a table phrase or digits, so it must not take part in the
    // search. Paths are replaced in list order: one that is the beginning of another would leave
    // the longer one's tail behind. An empty path is skipped because replacing an empty string
    // would insert the mark between all characters.
    for (const QString &p : paths)
        if (!p.isEmpty())
            said.replace(p, QStringLiteral("<file>"));
    // First match wins: the more particular sentences come before the general
    // ones they contain ("Cannot write in the folder ...: Permission denied").
    // A reason with %1 takes the first number of the sentence.
    static const struct {
        // Part of the engine's sentence, compared without regard to case.
        const char *says;
        // UTF-8 text for the user, with at most one %1.
        const char *reason;
    } Reasons[] = {
        {"read-only", "ファイルが読み取り専用になっています。"},
        {"a named pipe, not a sound file", "名前付きパイプです。サウンドファイルではありません。"},
        {"a device, not a sound file", "デバイスです。サウンドファイルではありません。"},
        {"a socket, not a sound file", "ソケットです。サウンドファイルではありません。"},
        {"a folder, not a sound file", "フォルダです。サウンドファイルではありません。"},
        {"not a regular file", "通常のファイルではありません。"},
        {"Hz is not supported", "サンプリング周波数 %1 Hz には対応していません。"},
        {"without channels is not supported", "チャンネルのない音声には対応していません。"},
        {"channels is not supported", "%1 チャンネルの音声には対応していません。"},
        {"already exists", "同じ名前のファイルが既に存在します。"},
        {"conversion is already running", "別のファイルを変換中です。"},
        {"conversion was stopped", "変換は中止されました。"},
        {"No space left", "ディスクの空き容量が足りません。"},
        {"Cannot write in the folder", "保存先のフォルダに書き込めません。"},
        {"cannot be opened (Permission denied", "ファイルを開く権限がありません。"},
        {"Permission denied", "ファイルへの書き込みが許可されていません。"},
        {"Cannot write", "ファイルを書き込めませんでした。"},
        {"Cannot create", "ファイルを書き込めませんでした。"},
        {"Cannot finish", "ファイルを書き込めませんでした。"},
        {"Cannot replace", "ファイルを書き込めませんでした。"},
        {"no longer exists", "ファイルが見つかりません。"},
        {"cannot be opened", "ファイルが見つからないか、開けません。"},
        {"No such file", "ファイルが見つかりません。"},
        {"is not an MP3 file", "MP3ファイルではありません。"},
        {"is not an RMP file", "RMPファイルではありません。"},
        {"not a WAV file that can be encoded", "エンコードできるWAVファイルではありません。"},
        {"too large", "ファイルが大きすぎます。"},
        {"to its end", "ファイルを最後まで読めませんでした。壊れている可能性があります。"},
        {"The file is empty", "ファイルが空です。"},
        {"MP3 encoder", "MP3エンコーダーがこの音声を扱えませんでした。"},
        {"No file is open", "ファイルが開かれていません。"},
        {"no MPEG audio", "サウンドファイルではないか、壊れています。"},
        {"cannot handle", "サウンドファイルではないか、壊れています。"},
        {"not a RIFF", "サウンドファイルではないか、壊れています。"},
        {"as sound", "サウンドファイルではないか、壊れています。"},
        {"no data chunk", "サウンドファイルではないか、壊れています。"},
        {"claims more bytes", "サウンドファイルではないか、壊れています。"},
        {"holds no sound", "サウンドファイルではないか、壊れています。"},
        {"not a sound file", "サウンドファイルではないか、壊れています。"},
        {"cannot be read", "ファイルを読み込めませんでした。"},
    };
    for (const auto &r : Reasons) {
        if (!said.contains(QLatin1String(r.says), Qt::CaseInsensitive))
            continue;
        QString text = QString::fromUtf8(r.reason);
        if (text.contains(QLatin1String("%1"))) {
            static const QRegularExpression Number(QStringLiteral("\\d+"));
            // For "/m/02.mp3: 96000 Hz is not supported" the masked path leaves 96000 as the first
            // number; unmasked, 02 would be shown. A sentence without digits fills %1 with
            // nothing.
            text = text.arg(Number.match(said).captured());
        }
        return text;
    }
    // Also reached when the engine gave an empty error text.
    return otherwise;
}

} // namespace common
