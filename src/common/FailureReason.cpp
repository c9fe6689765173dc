/*
 * Turns a failed read or write into a Japanese reason through two fixed tables, one keyed by errno
 * and one by phrases of the engine's sentences. An engine failure tries its noted system error
 * first and falls back on the sentence; a failed save has no noted error, so the folder and file
 * are probed for one, which then goes through the same errno table. An empty string from the errno
 * lookup means "no reason known" and is what moves the callers on to their fallback. Nothing is
 * kept between calls except the constant tables and one compiled pattern.
 */
#include "FailureReason.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace common
{

// Looks the number up in a small table by linear search. The same errno can need different words:
// EACCES gives a read-only file for File, missing write permission for Folder and missing
// permission to open for Reading.
QString FailureReason::ofSystemError(int error, On on)
{
    // Where the file and its folder call for different words, the folder's
    // come second; null: the same words for both.
    static const struct {
        int error;
        const char *file;
        const char *folder;
        const char *reading; // the file being read; null: as for the file
    } Reasons[] = {
        {ENOSPC, "ディスクの空き容量が足りません。", nullptr, nullptr},
        {EDQUOT, "ディスクの使用量が上限に達しています。", nullptr, nullptr},
        {EROFS, "ファイルは読み取り専用のディスクにあります。",
         "フォルダが読み取り専用のディスクにあります。", nullptr},
        {EACCES, "ファイルが読み取り専用になっています。", "フォルダに書き込む権限がありません。",
         "ファイルを開く権限がありません。"},
        {EPERM, "ファイルが読み取り専用になっています。", "フォルダに書き込む権限がありません。",
         "ファイルを開く権限がありません。"},
        {ENOENT, "ファイルが見つかりません。", "フォルダが見つかりません。", nullptr},
        {ENOTDIR, "ファイルが見つかりません。", "フォルダが見つかりません。", nullptr},
        {ENAMETOOLONG, "ファイル名が長すぎます。", nullptr, nullptr},
        {EISDIR, "同じ名前のフォルダがあります。", nullptr, "フォルダです。サウンドファイルではありません。"},
        {EEXIST, "同じ名前のファイルが既に存在します。", nullptr, nullptr},
        {EFBIG, "ファイルが大きすぎます。", nullptr, nullptr},
        {EIO, "ディスクの読み書きに失敗しました。", nullptr, nullptr},
        {EBUSY, "ファイルは使用中です。", nullptr, nullptr},
        {ETXTBSY, "ファイルは使用中です。", nullptr, nullptr},
        {EMFILE, "開いているファイルが多すぎます。", nullptr, nullptr},
        {ENFILE, "開いているファイルが多すぎます。", nullptr, nullptr},
        {ENOMEM, "メモリが足りません。", nullptr, nullptr},
        {ELOOP, "シンボリックリンクが循環しています。", nullptr, nullptr},
    };
    if (error == 0)
        return {};
    for (const auto &r : Reasons) {
        if (r.error != error)
            continue;
        // A missing folder or reading text falls back to the file's, so the file column must never
        // be null. EISDIR with Reading says the path is a folder, while with Folder it gives the
        // file text about a folder of the same name.
        const char *text = on == On::Folder && r.folder     ? r.folder
                           : on == On::Reading && r.reading ? r.reading
                                                            : r.file;
        return QString::fromUtf8(text);
    }
    return {};
}

QString FailureReason::ofEngine(SystemError noted, const QString &sentence, const QString &otherwise,
                                const QStringList &paths)
{
    // The system error wins because it is more exact than the sentence. A noted 0, or a number
    // outside the table such as EINVAL, gives an empty reason and lets the sentence decide.
    if (const QString reason = ofSystemError(noted); !reason.isEmpty())
        return reason;
    return ofSentence(sentence, otherwise, paths);
}

// The checks run from the folder inwards and the first obstacle found is returned, so a missing
// folder is reported before anything about the file. Nothing is created or changed. The answer
// describes the disk at this moment, which may differ from when the write failed.
FailureReason::SystemError FailureReason::probeWrite(const QString &path, qint64 bytes)
{
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder. Here and below errno is read
    // straight after the failing call, before another call can change it.
    if (::stat(folder.constData(), &st) != 0)
        return {errno, On::Folder};
    if (!S_ISDIR(st.st_mode))
        return {ENOTDIR, On::Folder};
    // pathconf gives -1 on an error or when there is no fixed limit; NAME_MAX then stands in.
    long longest = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    // The limit counts encoded bytes, not characters: in UTF-8, 86 kana of three bytes each make
    // 258 bytes and exceed a limit of 255.
    if (QFile::encodeName(info.fileName()).size() > longest)
        return {ENAMETOOLONG, On::File};
    // The new file is made in the folder and renamed over the old one.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return {errno, On::Folder};
    // lstat looks at the name itself. A rename replaces a link rather than its target, so the
    // target's permissions do not matter and links skip the access test. When lstat fails, usually
    // because there is no such file yet, there is nothing to replace and the probe goes on.
    if (::lstat(file.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {EISDIR, On::File};
        // An existing file that may not be written is not replaced either.
        if (!S_ISLNK(st.st_mode) && ::access(file.constData(), W_OK) != 0)
            return {errno, On::File};
    }
    struct statvfs disk;
    if (::statvfs(folder.constData(), &disk) == 0) {
        const auto room = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
        // A negative size is raised to 0 first, since the unsigned cast would make it enormous.
        // With blocks of 4096 and 10000 bytes to write, 14096 are needed: 3 free blocks (12288)
        // fail and 4 (16384) pass. With 0 bytes, one free block is enough.
        if (room < static_cast<unsigned long long>(std::max<qint64>(bytes, 0)) + disk.f_frsize)
            return {ENOSPC, On::Folder};
    }
    return {};
}

QString FailureReason::ofWrite(const QString &path, const QString &otherwise, qint64 bytes)
{
    const QString reason = ofSystemError(probeWrite(path, bytes));
    return reason.isEmpty() ? otherwise : reason;
}

QString FailureReason::ofSentence(const QString &sentence, const QString &otherwise, const QStringList &paths)
{
    QString said = sentence;
    // Taking the paths out also keeps their digits from being picked up as the number for %1.
    // Empty paths are skipped because replacing an empty string would insert the marker throughout
    // the sentence.
    for (const QString &p : paths)
        if (!p.isEmpty())
            said.replace(p, QStringLiteral("<file>"));
    // First match wins: the more particular sentences come before the general
    // ones they contain ("Cannot write in the folder ...: Permission denied").
    // A reason with %1 takes the first number of the sentence.
    static const struct {
        // A phrase must stand above any shorter one it contains: "without channels is not
        // supported" also contains "channels is not supported", whose reason expects a number.
        const char *says;
        const char *reason;
    } Reasons[] = {
        {"No space left", "ディスクの空き容量が足りません。"},
        {"Cannot write in the folder", "保存先のフォルダに書き込めません。"},
        {"The file is read-only", "ファイルが読み取り専用になっています。"},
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
            // A sentence with "96000 Hz is not supported" puts 96000 into the reason. Without
            // digits the captured text is empty, and %1 is simply removed.
            text = text.arg(Number.match(said).captured());
        }
        return text;
    }
    return otherwise;
}

} // namespace common
