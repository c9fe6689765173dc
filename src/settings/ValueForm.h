#pragma once
// The value forms of Setting.ini: how each kind of value is written, and which
// texts reading accepts. Every text that writing gives reads back to the same
// value.
//
// WARNING: the written forms are what stored files hold and what the older
// program reads; change none of them.
#include <QString>
#include <optional>

namespace settings
{

class ValueForm
{
  public:
    // A window edge in twips, a single-precision number: "1230", "-45",
    // "12.5"; plain decimal notation, no exponent.
    static QString writePlace(double twips);
    // Any decimal number (also with an exponent); nullopt otherwise.
    static std::optional<double> readPlace(const QString &text);

    // A whole number within [min, max]: a fraction goes to the nearest whole
    // number, a half to the even neighbour; nullopt for anything else.
    static std::optional<int> readWhole(const QString &text, qint64 min, qint64 max);
    static std::optional<int> readInt8(const QString &text) { return readWhole(text, 0, 255); }
    static std::optional<int> readInt16(const QString &text) { return readWhole(text, -32768, 32767); }
    static std::optional<int> readInt32(const QString &text)
    {
        return readWhole(text, -2147483648LL, 2147483647LL);
    }
    // A check box state 0, 1 or 2.
    static std::optional<int> readBox(const QString &text) { return readWhole(text, 0, 2); }

    // "True" / "False".
    static QString writeFlag(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }
    // "True" or "False" in any letter case, or a number (0 false, any other
    // true); nullopt for any other text.
    static std::optional<bool> readFlag(const QString &text);

    // A decimal number, blanks around it allowed; nullopt for anything else.
    static std::optional<double> readNumber(const QString &text);
};

} // namespace settings
