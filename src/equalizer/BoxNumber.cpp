/*
 * Parses decimal text into a sign and two trimmed digit strings, then compares, rounds and negates
 * the number from those digits without floating point. The other methods rely on the trimming done
 * in read: an empty string means zero, and a fraction that is not empty is greater than zero.
 * Callers check isNumber and the bounds with compare before they use rounded, as wholeWithin does.
 */
#include "BoxNumber.h"

#include <limits>

namespace equalizer
{

namespace
{
// Only ASCII digits count; QChar::isDigit would also let in digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

BoxNumber BoxNumber::read(const QString &text)
{
    BoxNumber n;
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool minus = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        minus = t[i++] == QLatin1Char('-');
    const qsizetype wholeStart = i;
    while (i < t.size() && isDigit(t[i]))
        ++i;
    QString whole = t.mid(wholeStart, i - wholeStart);
    QString fraction;
    const bool point = i < t.size() && t[i] == QLatin1Char('.');
    if (point) {
        const qsizetype fractionStart = ++i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        fraction = t.mid(fractionStart, i - fractionStart);
    }
    // Text such as "12a", "1.2.3" or "--4" stops the scan early and keeps the initial NotNumber.
    if (i != t.size())
        return n; // anything after the number
    if (whole.isEmpty() && fraction.isEmpty()) {
        // Nothing at all is no number; a lone sign or point is one being typed.
        n.k = (i > 0) ? Kind::Typing : Kind::NotNumber;
        return n;
    }
    // "007" becomes "7" and "0" becomes empty, so the length of whole shows its size.
    qsizetype lead = 0;
    while (lead < whole.size() && whole[lead] == QLatin1Char('0'))
        ++lead;
    whole.remove(0, lead);
    qsizetype keep = fraction.size();
    while (keep > 0 && fraction[keep - 1] == QLatin1Char('0'))
        --keep;
    fraction.truncate(keep);
    n.k = Kind::Number;
    n.whole = whole;
    n.fraction = fraction;
    // "-0.0" trims to two empty strings and so gets no sign; otherwise compare would place it
    // below 0.
    n.negative = minus && !(whole.isEmpty() && fraction.isEmpty());
    return n;
}

std::optional<int> BoxNumber::wholeWithin(const QString &text, int min, int max)
{
    const QString t = text.trimmed();
    // Even "12." is refused here, though read takes it as 12.
    if (t.contains(QLatin1Char('.')))
        return std::nullopt;
    const BoxNumber n = read(t);
    if (!n.isNumber() || n.compare(min) < 0 || n.compare(max) > 0)
        return std::nullopt;
    return n.rounded();
}

qint64 BoxNumber::wholeValue() const
{
    // Past 18 digits the number is past every bound it is compared with.
    if (whole.size() > 18)
        return std::numeric_limits<qint64>::max();
    return whole.isEmpty() ? 0 : whole.toLongLong();
}

// With equal whole parts any fraction left makes the number larger: "128.0000001" against 128
// gives 1.
int BoxNumber::compareMagnitude(qint64 m) const
{
    const qint64 w = wholeValue();
    if (w != m)
        return w < m ? -1 : 1;
    return fraction.isEmpty() ? 0 : 1;
}

int BoxNumber::compare(int n) const
{
    if (!negative)
        return n < 0 ? 1 : compareMagnitude(n);
    // Among negatives the larger magnitude is the lower number: -2.5 against -3 compares 2 with 3,
    // gets -1 and returns 1. Widening to qint64 first lets the lowest int be negated.
    return n >= 0 ? -1 : -compareMagnitude(-qint64(n));
}

int BoxNumber::rounded() const
{
    qint64 r = wholeValue();
    if (!fraction.isEmpty()) {
        const QChar first = fraction[0];
        // Without trailing zeros, "5" alone is exactly one half.
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && fraction.size() > 1))
            ++r;
        else if (first == QLatin1Char('5') && r % 2 != 0)
            ++r;
    }
    r = std::min<qint64>(r, std::numeric_limits<int>::max());
    return int(negative ? -r : r);
}

QString BoxNumber::negatedText() const
{
    if (!isNumber())
        return QString();
    QString s = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        s += QLatin1Char('.') + fraction;
    const bool zero = whole.isEmpty() && fraction.isEmpty();
    return (negative || zero) ? s : QLatin1Char('-') + s;
}

} // namespace equalizer
