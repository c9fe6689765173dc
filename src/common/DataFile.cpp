#include "DataFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "Prompts.h"
#include "TextCodec.h"

namespace common
{

namespace
{

// Opens a regular file for `mode` (ReadOnly, or WriteOnly | Append creating it).
// The open does not block: a pipe without a partner fails at once, and a pipe,
// device or folder that does open is refused by what it is.
bool openRegular(QFile &f, const QString &path, QIODevice::OpenMode mode)
{
#ifdef Q_OS_UNIX
    // A name holding a NUL names no file: cut there it would name another one.
    if (path.contains(QChar(0)))
        return false;
    // What is there is looked at before it is opened: a device or a pipe is
    // refused unopened (opening one can have effects of its own). The open
    // itself still cannot block, and fstat checks what was opened, in case
    // the name changed in between.
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    if (::stat(name.constData(), &before) == 0 && !S_ISREG(before.st_mode))
        return false;
    const int flags = mode & QIODevice::WriteOnly ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY;
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    f.setFileName(path);
    return (!QFileInfo::exists(path) || QFileInfo(path).isFile()) && f.open(mode);
#endif
}

QByteArray readAll(const QString &path)
{
    return DataFile::readBytes(path, DataFile::Limit{}.bytes).bytes;
}

char16_t code(QChar c)
{
    return c.unicode();
}
char16_t code(char c)
{
    return static_cast<unsigned char>(c);
}

const QChar *findQuote(const QChar *from, const QChar *end)
{
    const qsizetype at = QStringView(from, end).indexOf(u'"');
    return at < 0 ? end : from + at;
}
const char *findQuote(const char *from, const char *end)
{
    const void *at = std::memchr(from, '"', static_cast<size_t>(end - from));
    return at ? static_cast<const char *>(at) : end;
}

template <typename Ch> bool holdsSomething(const Ch *p, const Ch *end)
{
    for (; p < end; ++p)
        if (code(*p) != u' ' && code(*p) != u'\r' && code(*p) != u'\n')
            return true;
    return false;
}

// The one field rule over text (QChar) or over the bytes of a file (char):
// every character the rule looks at (space, quote, comma, CR, LF) is ASCII,
// and neither in UTF-8 nor in Shift_JIS is such a byte ever part of a longer
// sequence (Shift_JIS second bytes start at 0x40), so both give the same
// fields. One pass; each field is made once by `make`; at most `limit` fields
// are taken. True when the text holds more than that.
template <typename Ch, typename Make>
bool splitFields(const Ch *p, const Ch *end, qsizetype limit, QStringList &fields, Make make)
{
    auto lineEnd = [](Ch c) { return code(c) == u'\r' || code(c) == u'\n'; };
    auto fieldEnd = [&](Ch c) { return code(c) == u',' || lineEnd(c); };
    while (true) {
        while (p < end && (code(*p) == u' ' || lineEnd(*p)))
            ++p;
        if (p >= end)
            return false;
        if (fields.size() >= limit)
            return true;
        if (code(*p) == u'"') {
            const Ch *open = p + 1;
            const Ch *close = findQuote(open, end);
            // An unterminated quote runs to the end of the file.
            fields.append(make(open, close - open));
            if (close >= end)
                return false;
            p = close + 1;
            while (p < end && !fieldEnd(*p))
                ++p;
        } else {
            const Ch *start = p;
            while (p < end && !fieldEnd(*p))
                ++p;
            fields.append(make(start, p - start));
        }
        if (p < end && code(*p) == u',')
            ++p;
    }
}

// The one-value-per-line rule, over text or bytes for the same reason as
// splitFields; at most `limit` values. True when the text holds more.
template <typename Ch, typename Make>
bool splitValues(const Ch *p, const Ch *end, DataFile::OtherLines other, qsizetype limit, QStringList &values,
                 Make make)
{
    while (p < end) {
        if (values.size() >= limit)
            return holdsSomething(p, end);
        const Ch *lineEnd = p;
        while (lineEnd < end && code(*lineEnd) != u'\n')
            ++lineEnd;
        const Ch *last = lineEnd;
        if (last > p && code(*(last - 1)) == u'\r')
            --last;
        const qsizetype n = last - p;
        if (n >= 2 && code(*p) == u'"' && code(*(last - 1)) == u'"') {
            values.append(make(p + 1, n - 2));
        } else if (other == DataFile::OtherLines::Fields) {
            if (splitFields(p, last, limit, values, make))
                return true;
        } else {
            const Ch *from = p;
            while (from < last && code(*from) == u' ')
                ++from;
            if (from < last)
                values.append(make(p, n));
        }
        p = lineEnd < end ? lineEnd + 1 : end;
    }
    return false;
}

// Runs `split` over the bytes without their byte-order mark, each piece
// decoded as the whole file decodes: UTF-8 when all of it is valid UTF-8,
// else Shift_JIS.
template <typename Split> DataFile::Values splitBytes(const QByteArray &bytes, Split split)
{
    const QByteArrayView body =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    const char *begin = body.data();
    const char *end = begin + body.size();
    DataFile::Values out;
    if (body.isValidUtf8()) {
        out.cut = split(begin, end, out.values,
                        [](const char *from, qsizetype n) { return TextCodec::fromUtf8(from, n); });
    } else {
        ShiftJisDecoder shiftJis;
        out.cut = split(begin, end, out.values,
                        [&shiftJis](const char *from, qsizetype n) { return shiftJis.decode(from, n); });
    }
    return out;
}

} // namespace

namespace
{

// What names one version of a file: a file put in its place, or the same
// file changed by someone else, is another one.
struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0;
    bool operator==(const Stamp &) const = default;
};

struct PartialReads {
    QMutex lock;
    QHash<QString, Stamp> marked;  // files read in part, by absolute path
    QHash<QString, Stamp> refused; // of those, the ones the user would not let go
};

PartialReads &partialReads()
{
    static PartialReads reads;
    return reads;
}

QString keyOf(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

Stamp stampOf(const QString &key)
{
    Stamp s;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(key).constData(), &st) == 0)
        s = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
             qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
#else
    const QFileInfo info(key);
    if (info.exists())
        s = {0, 0, info.size(), info.lastModified().toMSecsSinceEpoch()};
#endif
    return s;
}

} // namespace

void DataFile::markReadInPart(const QString &path)
{
    const QString key = keyOf(path);
    PartialReads &reads = partialReads();
    QMutexLocker locker(&reads.lock);
    // Read again: the user is asked afresh.
    reads.marked.insert(key, stampOf(key));
    reads.refused.remove(key);
}

bool DataFile::isReadInPart(const QString &path)
{
    const QString key = keyOf(path);
    PartialReads &reads = partialReads();
    QMutexLocker locker(&reads.lock);
    const auto at = reads.marked.constFind(key);
    if (at == reads.marked.constEnd())
        return false;
    if (*at == stampOf(key))
        return true;
    reads.marked.remove(key);
    reads.refused.remove(key);
    return false;
}

void DataFile::forgetReadInPart(const QString &path)
{
    const QString key = keyOf(path);
    PartialReads &reads = partialReads();
    QMutexLocker locker(&reads.lock);
    reads.marked.remove(key);
    reads.refused.remove(key);
}

bool DataFile::confirmRewrite(const QString &path, const QString &fileName, Prompts &prompts)
{
    if (!isReadInPart(path))
        return true;
    const QString key = keyOf(path);
    {
        PartialReads &reads = partialReads();
        QMutexLocker locker(&reads.lock);
        const auto at = reads.refused.constFind(key);
        if (at != reads.refused.constEnd() && *at == stampOf(key))
            return false;
    }
    const Answer answer = prompts.message(
        MessageBox{QStringLiteral("データファイル保存の確認"),
                   {QStringLiteral("[%1]は一部しか読み込めていません。").arg(fileName),
                    QStringLiteral("保存すると、読み込めなかった残りの項目はファイルから消えます。"),
                    QStringLiteral("保存しますか？")},
                   MessageBox::Icon::Question,
                   MessageBox::Buttons::YesNo});
    if (answer == Answer::Yes) {
        forgetReadInPart(path);
        return true;
    }
    PartialReads &reads = partialReads();
    QMutexLocker locker(&reads.lock);
    reads.refused.insert(key, stampOf(key));
    return false;
}

DataFile::Bytes DataFile::readBytes(const QString &path, qint64 cap)
{
    QFile f;
    if (cap <= 0 || !openRegular(f, path, QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // What the file holds, up to the cap, never reserving the cap itself; a
    // file that grew since its size was taken is read on in steps.
    Bytes out;
    out.opened = true;
    const qint64 expected = std::min<qint64>(f.size(), cap);
    out.bytes.resize(qsizetype(expected));
    const qint64 got = expected > 0 ? f.read(out.bytes.data(), expected) : 0;
    out.bytes.resize(qsizetype(std::max<qint64>(got, 0)));
    char step[64 * 1024];
    while (true) {
        const qint64 room = cap - out.bytes.size();
        const qint64 n = f.read(step, room > 0 ? std::min<qint64>(room, sizeof step) : 1);
        if (n <= 0)
            break;
        if (room <= 0) {
            out.cut = true;
            break;
        }
        out.bytes.append(step, qsizetype(n));
    }
    if (out.cut) {
        // Never a line cut in two: the last whole line ends the read.
        const qsizetype lastLineEnd = out.bytes.lastIndexOf('\n');
        out.bytes.truncate(lastLineEnd < 0 ? 0 : lastLineEnd + 1);
        markReadInPart(path);
    }
    return out;
}

QStringList DataFile::parseFields(const QString &text)
{
    const QChar *begin = text.constData();
    QStringList fields;
    splitFields(begin, begin + text.size(), text.size() + 1, fields,
                [](const QChar *from, qsizetype n) { return QString(from, n); });
    return fields;
}

DataFile::Values DataFile::decodeFields(const QByteArray &bytes, qsizetype maxFields)
{
    // The bytes are split and each field decoded alone: a long list is then
    // never held as one whole text besides its fields.
    return splitBytes(bytes, [maxFields](const char *p, const char *end, QStringList &out, auto make) {
        return splitFields(p, end, maxFields, out, make);
    });
}

DataFile::Values DataFile::decodeValues(const QByteArray &bytes, OtherLines other, qsizetype maxValues)
{
    return splitBytes(bytes, [other, maxValues](const char *p, const char *end, QStringList &out, auto make) {
        return splitValues(p, end, other, maxValues, out, make);
    });
}

DataFile::Values DataFile::readValues(const QString &path, OtherLines other, Limit limit)
{
    const Bytes read = readBytes(path, limit.bytes);
    Values out = decodeValues(read.bytes, other, limit.values);
    if (out.cut)
        markReadInPart(path);
    out.cut = out.cut || read.cut;
    return out;
}

bool DataFile::ensureWritable(const QString &path)
{
    QFile f;
    if (!openRegular(f, path, QIODevice::WriteOnly | QIODevice::Append))
        return false;
    f.close();
    return true;
}

DataFile::Values DataFile::readFields(const QString &path, Limit limit)
{
    const Bytes read = readBytes(path, limit.bytes);
    Values out = decodeFields(read.bytes, limit.values);
    if (out.cut)
        markReadInPart(path);
    out.cut = out.cut || read.cut;
    return out;
}

QStringList DataFile::readLines(const QString &path)
{
    QString text = TextCodec::decode(readAll(path));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace
{
const QString KeptLine =
    QStringLiteral("残りの項目が消えないよう、このファイルは確認なしには上書きしません。");
}

MessageBox DataFile::cutWarning(const QString &fileName, qsizetype limit)
{
    return MessageBox{QStringLiteral("データファイル読み込み警告"),
                      {QStringLiteral("[%1]に読み込める項目は%2件までです。").arg(fileName).arg(limit),
                       QStringLiteral("先頭の項目だけを読み込みました。"), KeptLine},
                      MessageBox::Icon::Warning,
                      MessageBox::Buttons::Ok};
}

void DataFile::reportSave(bool saved, bool &told, Prompts &prompts, const QString &fileName, int failure)
{
    if (saved || told) {
        told = told && !saved;
        return;
    }
    told = true;
    prompts.message(
        MessageBox{QStringLiteral("データファイル保存エラー"),
                   {QStringLiteral("[%1]を保存できませんでした。").arg(fileName), failureReason(failure),
                    QStringLiteral("前に保存した内容はそのまま残っています。")},
                   MessageBox::Icon::Warning,
                   MessageBox::Buttons::Ok});
}

bool DataFile::holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString DataFile::shownWithLineBreaks(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QStringLiteral("↵"));
    shown.replace(QLatin1Char('\r'), QStringLiteral("↵"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("↵"));
    return shown;
}

namespace
{

#ifdef Q_OS_UNIX
bool writeAllAt(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// A fresh temporary file in the folder, "<folder>/.lirandel-save.XXXXXX",
// made with the usual permission bits (the umask applies); -1 with errno set.
int createTemporary(const QByteArray &folder, QByteArray &name)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray suffix(6, 'x');
        for (char &c : suffix)
            c = Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        name = folder + '/' + QFile::encodeName(DataFile::SavePrefix) + suffix;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The file rewritten where it is, for a folder that takes no new file: room
// for a longer content is taken first (a full disk then leaves the old
// content whole), then the bytes, the length, the sync.
bool rewriteInPlace(const QByteArray &target, const QByteArray &bytes, qint64 oldSize)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    if (ok && bytes.size() > oldSize && ::fallocate(fd, 0, 0, off_t(bytes.size())) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        ok = false;
    ok = ok && writeAllAt(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}
#endif

} // namespace

bool DataFile::writeBytes(const QString &path, const QByteArray &bytes, int *failure)
{
    int ignored = 0;
    int &error = failure ? *failure : ignored;
    error = 0;
#ifdef Q_OS_UNIX
    // The new content goes into a temporary file of the program's own name in
    // the same folder, is synced, and is renamed over the old file; the folder
    // is synced after the rename, so the new name survives a power cut too.
    // The temporary name is short and never derived from the target's, so
    // every name a file can have saves, and start-up can tell a leftover of a
    // cut save from anything of the user's.
    if (path.isEmpty() || path.contains(QChar(0))) {
        error = ENOENT;
        return false;
    }
    if (isReadInPart(path)) {
        error = ReadInPart;
        return false;
    }
    // Through a link, the file it points to is the one rewritten.
    QFileInfo info(path);
    const QString resolved = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray target = QFile::encodeName(resolved.isEmpty() ? info.absoluteFilePath() : resolved);
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        error = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // A file made read-only stays as it is, though the folder would let a
    // rename replace it.
    if (exists && ::access(target.constData(), W_OK) != 0) {
        error = errno;
        return false;
    }
    QByteArray temp;
    const int fd = createTemporary(folder, temp);
    if (fd < 0) {
        error = errno;
        // A folder that takes no new file (made immutable, read-only to this
        // user, some network mounts) may still let the file itself be written.
        if (exists && (error == EACCES || error == EPERM)) {
            if (rewriteInPlace(target, bytes, old.st_size)) {
                error = 0;
                return true;
            }
            error = errno;
        }
        return false;
    }
    bool ok = true;
    if (exists) {
        // The rewritten file keeps the old one's permission bits and, where
        // this user may give it, its owner.
        ::fchmod(fd, old.st_mode & 07777);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(fd, old.st_uid, old.st_gid);
    }
    ok = writeAllAt(fd, bytes) && ::fsync(fd) == 0;
    if (!ok)
        error = errno;
    ::close(fd);
    if (ok && ::rename(temp.constData(), target.constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
#else
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (f.write(bytes) != bytes.size() || f.error() != QFileDevice::NoError) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
#endif
}

QString DataFile::failureReason(int error)
{
    switch (error) {
    case ReadInPart:
        return QStringLiteral(
            "一部しか読み込めなかったファイルなので、残りの項目が消えないよう上書きしませんでした。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクの空き容量が足りません。");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("保存先のフォルダがない可能性があります。");
    case EISDIR:
    case EINVAL:
        return QStringLiteral("同じ名前のファイルでないものがあります。");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("読み取り専用になっている可能性があります。");
    default:
        return QStringLiteral("ディスクの空き容量が足りないか、書き込みできない可能性があります。");
    }
}

int DataFile::removeStaleRewrites(const QString &folder)
{
    // A save cut short between making its temporary file and the rename
    // leaves ".lirandel-save.XXXXXX" in the folder, beside the old file,
    // which is whole. Only regular files of exactly that form go: no name a
    // user gives a file, and none a save of older versions left (those may
    // be the user's own copies).
    static const QRegularExpression stale(QStringLiteral("^") + QRegularExpression::escape(SavePrefix) +
                                          QStringLiteral("[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files)
        if (stale.match(file.fileName()).hasMatch() && QFile::remove(file.filePath()))
            ++removed;
    return removed;
}

bool DataFile::writeLines(const QString &path, const QStringList &lines, int *failure)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += TextCodec::encode(line);
        bytes += "\r\n";
    }
    return writeBytes(path, bytes, failure);
}

bool DataFile::writeQuotedLines(const QString &path, const QStringList &items, int *failure)
{
    QStringList lines;
    lines.reserve(items.size());
    for (const QString &item : items)
        lines.append(quoted(item));
    return writeLines(path, lines, failure);
}

} // namespace common
