#include "DataFile.h"

#include <QFile>
#include <QSaveFile>

#include "TextCodec.h"

namespace common {

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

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

QStringList DataFile::parseFields(const QString &text)
{
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && (text[i] == QLatin1Char(' ') || isLineEnd(text[i])))
            ++i;
        if (i >= n)
            break;
        if (text[i] == QLatin1Char('"')) {
            qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) {
                // Unterminated quote: the field runs to the end of the file.
                fields.append(text.mid(i + 1));
                break;
            }
            fields.append(text.mid(i + 1, close - i - 1));
            i = close + 1;
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                ++i;
            if (i < n && text[i] == QLatin1Char(','))
                ++i;
        } else {
            qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(',') && !isLineEnd(text[i]))
                ++i;
            fields.append(text.mid(start, i - start));
            if (i < n && text[i] == QLatin1Char(','))
                ++i;
        }
    }
    return fields;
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
    return parseFields(TextCodec::decode(readAll(path)));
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
