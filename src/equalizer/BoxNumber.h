#pragma once
// The number a band box (Text2) shows, read as the box rule reads it: plain
// decimal notation with an optional sign and blanks around it ("-40", "2.5",
// " 12 ", ".5", "7."). The digits are kept as written, so comparisons with the
// slider's bounds and the rounding of halves are exact: "128.0000001" is past
// 128 and "2.50000000000000001" is nearer 3 than 2.
#include <QString>
#include <optional>

namespace equalizer
{

class BoxNumber
{
  public:
    enum class Kind {
        Number,
        // A sign or a point with no digit yet ("-", "+", ".", "-.", "+."):
        // a number still being typed, so that "-40" can be typed key by key.
        Typing,
        NotNumber,
    };

    static BoxNumber read(const QString &text);
    // A whole number written without a fraction, within [min, max]
    // ("-40", " 12"); nullopt for anything else ("12.5", "x", "200").
    static std::optional<int> wholeWithin(const QString &text, int min, int max);

    Kind kind() const { return k; }
    bool isNumber() const { return k == Kind::Number; }

    // -1, 0 or 1 as the number is below, equal to or above n (a Number only).
    int compare(int n) const;
    // The nearest whole number, a half going to the even neighbour (2.5 gives
    // 2, 3.5 gives 4, -2.5 gives -2). For a Number within the int range.
    int rounded() const;
    // The decimal text of minus the number ("20" gives "-20", "-0.5" gives
    // "0.5", "0" stays "0").
    QString negatedText() const;

  private:
    int compareMagnitude(qint64 m) const;
    qint64 wholeValue() const;

    Kind k = Kind::NotNumber;
    bool negative = false; // never set for zero
    QString whole;         // digits without leading zeros; empty for 0
    QString fraction;      // digits without trailing zeros
};

} // namespace equalizer
