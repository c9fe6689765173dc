#include "DataFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
    const int flags = mode & QIODevice::WriteOnly ? O_WRONLY | O_APPEND | O_CREAT : O_RDONLY;
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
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
                        [](const char *from, qsizetype n) { return QString::fromUtf8(from, n); });
    } else {
        ShiftJisDecoder shiftJis;
        out.cut = split(begin, end, out.values,
                        [&shiftJis](const char *from, qsizetype n) { return shiftJis.decode(from, n); });
    }
    return out;
}

} // namespace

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

MessageBox DataFile::cutWarning(const QString &fileName, qsizetype limit)
{
    return MessageBox{QStringLiteral("データファイル読み込み警告"),
                      {QStringLiteral("[%1]に読み込める項目は%2件までです。").arg(fileName).arg(limit),
                       QStringLiteral("先頭の項目だけを読み込みました。")},
                      MessageBox::Icon::Warning,
                      MessageBox::Buttons::Ok};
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

bool DataFile::writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool DataFile::writeLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += TextCodec::encode(line);
        bytes += "\r\n";
    }
    return writeBytes(path, bytes);
}

bool DataFile::writeQuotedLines(const QString &path, const QStringList &items)
{
    QStringList lines;
    lines.reserve(items.size());
    for (const QString &item : items)
        lines.append(quoted(item));
    return writeLines(path, lines);
}

} // namespace common
