#pragma once
// Text in 8-bit tag fields (ID3v1, Latin-1 ID3v2 frames, RIFF INFO). Older Japanese
// tools stored Shift_JIS (Windows code page 932) bytes where the formats expect
// Latin-1; reading them as Latin-1 gives mojibake. These helpers decide which of
// UTF-8, Shift_JIS and Latin-1 a field's bytes are, and write text back the way
// those tools did. All text inside the engine is UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

class ShiftJis
{
  public:
    // What to do with a character that neither Latin-1 nor Shift_JIS can hold.
    enum class Fallback {
        QuestionMark, // ID3v1: write '?' in its place
        Utf8,         // RIFF INFO: write the whole text as UTF-8
    };

    // Shift_JIS bytes to UTF-8; nullopt when the bytes are not valid Shift_JIS.
    // A lead byte alone at the end (half a character cut off by a fixed-width
    // field) is dropped. Any thread.
    static std::optional<std::string> toUtf8(std::string_view bytes);

    // UTF-8 to Shift_JIS; nullopt when a character has no Shift_JIS form. Any thread.
    static std::optional<std::string> fromUtf8(std::string_view utf8);

    // True when the bytes, read as Latin-1, would be text nobody writes: C1
    // control bytes, or long runs of accented letters. Any thread.
    static bool implausibleAsLatin1(std::string_view bytes);

    // The field's bytes as UTF-8: valid UTF-8 stays, valid Shift_JIS that is
    // implausible as Latin-1 is decoded as Shift_JIS, anything else is Latin-1.
    // Any thread.
    static std::string decodeLegacy(std::string_view bytes);

    // UTF-8 text as field bytes: Latin-1 when every character fits, else
    // Shift_JIS, else the fallback; at most maxBytes, never ending in half a
    // character. Any thread.
    static std::string encodeLegacy(std::string_view utf8, Fallback fallback,
                                    size_t maxBytes = std::string::npos);
};

} // namespace engine
