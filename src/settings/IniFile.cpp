#include "IniFile.h"

#include <QFile>

#include "common/DataFile.h"
#include "common/TextCodec.h"

namespace settings
{

namespace
{

// A settings file is small; anything larger is read only up to here so a
// damaged or hostile file cannot exhaust memory.
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray trimmedBlanks(const QByteArray &bytes)
{
    qsizetype from = 0;
    qsizetype to = bytes.size();
    while (from < to && isBlank(bytes[from]))
        ++from;
    while (to > from && isBlank(bytes[to - 1]))
        --to;
    return bytes.mid(from, to - from);
}

} // namespace

bool IniFile::load()
{
    lines.clear();
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray all = f.read(MaxFileBytes);
    if (all.isEmpty())
        return true;
    lines = all.split('\n');
    // A final line end leaves one empty piece that is no line of its own.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return true;
}

QByteArray IniFile::bytes() const
{
    QByteArray out;
    for (const QByteArray &line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

bool IniFile::isHeader(const QByteArray &raw, QString *name)
{
    QByteArray t = trimmedBlanks(raw);
    if (!t.startsWith('['))
        return false;
    qsizetype close = t.indexOf(']');
    if (close < 0)
        return false;
    if (name)
        *name = common::TextCodec::decode(trimmedBlanks(t.mid(1, close - 1)));
    return true;
}

bool IniFile::keyOf(const QByteArray &raw, QString *name)
{
    qsizetype eq = raw.indexOf('=');
    if (eq <= 0)
        return false;
    *name = common::TextCodec::decode(trimmedBlanks(raw.left(eq)));
    return !name->isEmpty();
}

int IniFile::findSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < lines.size(); ++i)
        if (isHeader(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < lines.size() && !isHeader(lines[i]))
        ++i;
    return i;
}

int IniFile::findKey(int header, const QString &key) const
{
    QString name;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (keyOf(lines[i], &name) && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    int at = findKey(header, key);
    if (at < 0)
        return std::nullopt;
    const QByteArray &raw = lines[at];
    QByteArray v = raw.mid(raw.indexOf('=') + 1);
    qsizetype nul = v.indexOf('\0');
    if (nul >= 0)
        v.truncate(nul);
    v = trimmedBlanks(v);
    if (v.size() > MaxValueBytes) {
        // Never end inside a UTF-8 sequence.
        const bool utf8 = common::TextCodec::isValidUtf8(v);
        v.truncate(MaxValueBytes);
        for (int k = 0; utf8 && k < 3 && !common::TextCodec::isValidUtf8(v); ++k)
            v.chop(1);
    }
    return common::TextCodec::decode(v);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    clean.remove(QLatin1Char('\r'));
    clean.remove(QLatin1Char('\n'));
    clean.remove(QChar(0));
    const QByteArray line = common::TextCodec::encode(key) + '=' + common::TextCodec::encode(clean);

    int header = findSection(section);
    if (header < 0) {
        lines.append(common::TextCodec::encode(QLatin1Char('[') + section + QLatin1Char(']')));
        lines.append(line);
        return;
    }
    int at = findKey(header, key);
    if (at >= 0) {
        lines[at] = line;
        return;
    }
    // After the section's last non-blank line, so blank separator lines stay
    // between sections.
    int end = sectionEnd(header);
    while (end > header + 1 && trimmedBlanks(lines[end - 1]).isEmpty())
        --end;
    lines.insert(end, line);
}

bool IniFile::save() const
{
    return common::DataFile::writeBytes(filePath, bytes());
}

} // namespace settings
