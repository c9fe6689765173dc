#include "LoudnessFile.h"

#include <QFile>

#include <cmath>
#include <sys/stat.h>

#include "common/TextCodec.h"

namespace player
{

using common::DataFile;

namespace
{

// Loudness a measurement can give (the meter's gate is -70 LUFS) and a peak
// a real file can have; anything else is a damaged row.
constexpr double kLowestLufs = -70.0;
constexpr double kHighestLufs = 30.0;
constexpr double kHighestPeak = 64.0;

// The longest row: a path line (quotes, CR LF included) and its numbers.
constexpr qint64 kRowBytes = DataFile::MaxLineBytes + 4 + 3 * 24 + 2 * 21;

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> decimal(const QString &text)
{
    // Plain decimals only: no "inf", "nan" or hex.
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    // Never opened: stat alone does not block on a pipe or a device.
    struct stat st;
    if (path.isEmpty() || path.contains(QChar(0)) || ::stat(QFile::encodeName(path).constData(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool LoudnessFile::canHold(const QString &path)
{
    return !path.isEmpty() && !DataFile::holdsLineBreak(path) && !path.contains(QChar(0));
}

DataFile::Limit LoudnessFile::limit()
{
    return DataFile::Limit{MaxRows, MaxRows * kRowBytes};
}

std::optional<LoudnessRow> LoudnessFile::parseRow(const QString &text)
{
    // The numbers never hold the separator; the path may.
    const qsizetype at = text.lastIndexOf(Separator);
    if (at <= 0)
        return std::nullopt;
    const QStringList numbers = text.mid(at + Separator.size()).split(QLatin1Char(','));
    if (numbers.size() != 4)
        return std::nullopt;
    const auto lufs = decimal(numbers[0]);
    const auto peak = decimal(numbers[1]);
    const auto size = wholeNumber(numbers[2]);
    const auto modified = wholeNumber(numbers[3]);
    if (!lufs || !peak || !size || !modified || *lufs < kLowestLufs || *lufs > kHighestLufs || *peak < 0.0 ||
        *peak > kHighestPeak || *size < 0)
        return std::nullopt;
    LoudnessRow row;
    row.path = text.left(at);
    if (!canHold(row.path))
        return std::nullopt;
    row.lufs = *lufs;
    row.truePeak = *peak;
    row.stamp = FileStamp{*size, *modified};
    return row;
}

QString LoudnessFile::rowText(const LoudnessRow &row)
{
    return row.path + Separator + QString::number(row.lufs, 'f', 2) + QLatin1Char(',') +
           QString::number(row.truePeak, 'f', 6) + QLatin1Char(',') + QString::number(row.stamp.size) +
           QLatin1Char(',') + QString::number(row.stamp.modified);
}

LoudnessFile::Read LoudnessFile::parse(const QByteArray &bytes)
{
    // Whole lines: a row's numbers are split here, not by the field rule.
    const DataFile::Values values = DataFile::decodeValues(bytes, DataFile::OtherLines::Whole, MaxRows + 1);
    Read read;
    read.cut = values.cut || values.values.size() > MaxRows;
    for (qsizetype i = 0; i < values.values.size() && i < MaxRows; ++i)
        if (auto row = parseRow(values.values[i]))
            read.rows.append(*row);
    return read;
}

QByteArray LoudnessFile::encode(const QList<LoudnessRow> &rows)
{
    QByteArray bytes;
    for (const LoudnessRow &row : rows) {
        bytes += '"';
        bytes += common::TextCodec::encode(rowText(row));
        bytes += "\"\r\n";
    }
    return bytes;
}

} // namespace player
