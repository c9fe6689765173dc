#include "DataFile.h"

#include <QFile>
#include <QSaveFile>
#include <cstring>

#include "TextCodec.h"

namespace common
{

namespace
{

// Files we read whole are capped so a damaged or hostile file cannot exhaust memory.
constexpr qint64 MaxDataFileBytes = 256LL * 1024 * 1024;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(MaxDataFileBytes);
}

} // namespace

namespace
{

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

// The one field rule over text (QChar) or over UTF-8 bytes (char): every
// character the rule looks at is ASCII, and in UTF-8 an ASCII byte is never
// part of a longer sequence, so both give the same fields. One pass; each
// field is made once by `make`.
template <typename Ch, typename Make> QStringList splitFields(const Ch *p, const Ch *end, Make make)
{
    QStringList fields;
    auto lineEnd = [](Ch c) { return code(c) == u'\r' || code(c) == u'\n'; };
    auto fieldEnd = [&](Ch c) { return code(c) == u',' || lineEnd(c); };
    while (true) {
        while (p < end && (code(*p) == u' ' || lineEnd(*p)))
            ++p;
        if (p >= end)
            break;
        if (code(*p) == u'"') {
            const Ch *open = p + 1;
            const Ch *close = findQuote(open, end);
            // An unterminated quote runs to the end of the file.
            fields.append(make(open, close - open));
            if (close >= end)
                break;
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
    return fields;
}

// The one-value-per-line rule over text (QChar) or UTF-8 bytes (char), for
// the same reason as splitFields: every character it looks at is ASCII.
template <typename Ch, typename Make>
QStringList splitValues(const Ch *p, const Ch *end, DataFile::OtherLines other, Make make)
{
    QStringList values;
    while (p < end) {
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
            values.append(splitFields(p, last, make));
        } else {
            const Ch *from = p;
            while (from < last && code(*from) == u' ')
                ++from;
            if (from < last)
                values.append(make(p, n));
        }
        p = lineEnd < end ? lineEnd + 1 : end;
    }
    return values;
}

} // namespace

QStringList DataFile::parseFields(const QString &text)
{
    const QChar *begin = text.constData();
    return splitFields(begin, begin + text.size(),
                       [](const QChar *from, qsizetype n) { return QString(from, n); });
}

QStringList DataFile::decodeFields(const QByteArray &bytes)
{
    // UTF-8 is split as bytes and each field decoded alone: a long list is
    // then never held as one whole text besides its fields.
    const QByteArrayView body =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    if (!body.isValidUtf8())
        return parseFields(TextCodec::decode(bytes));
    return splitFields(body.data(), body.data() + body.size(),
                       [](const char *from, qsizetype n) { return QString::fromUtf8(from, n); });
}

QStringList DataFile::decodeValues(const QByteArray &bytes, OtherLines other)
{
    const QByteArrayView body =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    if (!body.isValidUtf8()) {
        const QString text = TextCodec::decode(bytes);
        return splitValues(text.constData(), text.constData() + text.size(), other,
                           [](const QChar *from, qsizetype n) { return QString(from, n); });
    }
    return splitValues(body.data(), body.data() + body.size(), other,
                       [](const char *from, qsizetype n) { return QString::fromUtf8(from, n); });
}

QStringList DataFile::readValues(const QString &path, OtherLines other)
{
    return decodeValues(readAll(path), other);
}

bool DataFile::ensureWritable(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    f.close();
    return true;
}

QStringList DataFile::readFields(const QString &path)
{
    return decodeFields(readAll(path));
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
