#include "ShiftJis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace engine
{

namespace
{

// Windows code page 932, the Shift_JIS that Japanese Windows tools wrote.
constexpr const char *kShiftJisName = "CP932";

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
bool isTrailByte(unsigned char c)
{
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}
bool isSingleByte(unsigned char c)
{
    return c < 0x80 || (c >= 0xA1 && c <= 0xDF);
}

// Length of the valid UTF-8 sequence starting at s[i], 0 when there is none.
size_t utf8SequenceLength(std::string_view s, size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// The valid UTF-8 prefix length when all of s is UTF-8 except possibly one
// sequence cut off at the end; npos when s is not UTF-8.
size_t validUtf8Length(std::string_view s)
{
    size_t i = 0;
    bool multiByteSeen = false;
    while (i < s.size()) {
        size_t len = utf8SequenceLength(s, i);
        if (len == 0) {
            // A sequence cut short by the field's end is the only tolerated fault,
            // and only after a whole one: "Caf\xE9" is Latin-1, not cut UTF-8.
            const auto c = static_cast<unsigned char>(s[i]);
            size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (!multiByteSeen || want == 0 || i + want <= s.size())
                return std::string_view::npos;
            for (size_t k = i + 1; k < s.size(); ++k)
                if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80)
                    return std::string_view::npos;
            return i;
        }
        multiByteSeen = multiByteSeen || len > 1;
        i += len;
    }
    return i;
}

std::vector<char32_t> codePoints(std::string_view utf8)
{
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t len = utf8SequenceLength(utf8, i);
        const auto c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += len == 0 ? 1 : len;
    }
    return out;
}

std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// One iconv pass. With substitute set, a character the target cannot hold
// becomes '?' instead of failing the whole conversion (UTF-8 input only).
std::optional<std::string> convert(const char *to, const char *from, std::string_view in, bool substitute)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(in.size() * 3 + 16, '\0');
    char *inp = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char *outp = out.data();
    size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno != EILSEQ || !substitute || outLeft == 0) {
            ok = false;
            break;
        }
        size_t skip = utf8SequenceLength(std::string_view(inp, inLeft), 0);
        skip = skip == 0 ? 1 : skip;
        inp += skip;
        inLeft -= skip;
        *outp++ = '?';
        --outLeft;
    }
    if (ok)
        iconv(cd, nullptr, nullptr, &outp, &outLeft);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// Shift_JIS cut to maxBytes without splitting a double-byte character.
std::string cutShiftJis(const std::string &bytes, size_t maxBytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        size_t len = isLeadByte(static_cast<unsigned char>(bytes[i])) ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return bytes.substr(0, i);
}

std::string cutUtf8(const std::string &text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

} // namespace

std::optional<std::string> ShiftJis::toUtf8(std::string_view bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (isSingleByte(c)) {
            ++i;
        } else if (isLeadByte(c)) {
            if (i + 1 == bytes.size()) {
                bytes = bytes.substr(0, i); // half a character cut off by the field
                break;
            }
            if (!isTrailByte(static_cast<unsigned char>(bytes[i + 1])))
                return std::nullopt;
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    auto text = convert("UTF-8", kShiftJisName, bytes, false);
    if (!text)
        return std::nullopt;
    // The user-defined area (lead bytes F0..F9) decodes to private-use characters:
    // no real title is written there, so such bytes are not Shift_JIS text.
    for (char32_t cp : codePoints(*text))
        if (cp >= 0xE000 && cp <= 0xF8FF)
            return std::nullopt;
    return text;
}

std::optional<std::string> ShiftJis::fromUtf8(std::string_view utf8)
{
    return convert(kShiftJisName, "UTF-8", utf8, false);
}

bool ShiftJis::implausibleAsLatin1(std::string_view bytes)
{
    size_t run = 0;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F)
            return true; // C1 controls never appear in Latin-1 text
        run = c >= 0xA0 ? run + 1 : 0;
        if (run >= 3)
            return true; // three accented letters in a row: a Shift_JIS kana or kanji run
    }
    return false;
}

std::string ShiftJis::decodeLegacy(std::string_view bytes)
{
    bool ascii = true;
    for (char ch : bytes)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii)
        return std::string(bytes);
    size_t utf8 = validUtf8Length(bytes);
    if (utf8 != std::string_view::npos)
        return std::string(bytes.substr(0, utf8));
    if (implausibleAsLatin1(bytes)) {
        if (auto text = toUtf8(bytes))
            return *text;
    }
    return latin1ToUtf8(bytes);
}

std::string ShiftJis::encodeLegacy(std::string_view utf8, Fallback fallback, size_t maxBytes)
{
    if (validUtf8Length(utf8) != utf8.size())
        return std::string(utf8.substr(0, std::min(maxBytes, utf8.size())));
    const std::vector<char32_t> cps = codePoints(utf8);
    bool latin1 = true;
    for (char32_t cp : cps)
        latin1 = latin1 && cp <= 0xFF;
    if (latin1) {
        std::string out;
        for (char32_t cp : cps)
            out.push_back(static_cast<char>(cp));
        return out.substr(0, std::min(maxBytes, out.size()));
    }
    if (auto sjis = fromUtf8(utf8))
        return cutShiftJis(*sjis, maxBytes);
    if (fallback == Fallback::Utf8)
        return cutUtf8(std::string(utf8), maxBytes);
    return cutShiftJis(convert(kShiftJisName, "UTF-8", utf8, true).value_or(std::string()), maxBytes);
}

} // namespace engine
