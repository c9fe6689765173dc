#include "ValueForm.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace settings
{

std::optional<double> ValueForm::readNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only the characters of a decimal number: this keeps out "inf", "nan" and
    // hexadecimal forms that a general converter might take.
    for (QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+') && c != QLatin1Char('e') && c != QLatin1Char('E'))
            return std::nullopt;
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> ValueForm::readPlace(const QString &text)
{
    std::optional<double> v = readNumber(text);
    if (!v || std::fabs(*v) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    // The stored value is single precision.
    return double(float(*v));
}

QString ValueForm::writePlace(double twips)
{
    const float f = float(twips);
    if (!std::isfinite(f))
        return QStringLiteral("0");
    char buffer[64];
    // Shortest text that reads back to the same single-precision value, in
    // plain decimal notation.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::fixed);
    if (ec != std::errc())
        return QStringLiteral("0");
    QString s = QString::fromLatin1(buffer, int(end - buffer));
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

std::optional<int> ValueForm::readWhole(const QString &text, qint64 min, qint64 max)
{
    std::optional<double> v = readNumber(text);
    if (!v)
        return std::nullopt;
    // Halves go to the even neighbour.
    const double r = std::nearbyint(*v);
    if (r < double(min) || r > double(max))
        return std::nullopt;
    return int(qint64(r));
}

std::optional<bool> ValueForm::readFlag(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    std::optional<double> v = readNumber(t);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

} // namespace settings
