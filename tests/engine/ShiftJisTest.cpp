// Which text 8-bit tag bytes are: Shift_JIS from old Japanese tools, Latin-1, UTF-8.
#include <gtest/gtest.h>

#include "ShiftJis.h"

using engine::ShiftJis;

namespace
{

// "日本語のタイトル" as Windows code page 932 writes it.
const std::string kJapaneseSjis = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x5E\x83\x43\x83\x67\x83\x8B";
const std::string kJapanese = "日本語のタイトル";

struct DecodeCase {
    const char *what;
    std::string bytes;
    std::string text;
};

class ShiftJisDecode : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(ShiftJisDecode, ReadsFieldBytesAsTheirText)
{
    EXPECT_EQ(ShiftJis::decodeLegacy(GetParam().bytes), GetParam().text) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftJisDecode,
    ::testing::Values(
        DecodeCase{"ascii", "Hello World", "Hello World"},
        DecodeCase{"latin-1 with a final accent", "Caf\xE9", "Café"},
        DecodeCase{"latin-1 that is also valid Shift_JIS", "Cr\xE8me br\xFBl\xE9\x65", "Crème brûlée"},
        DecodeCase{"latin-1 with two accents together", "Gr\xF6\xDF\x65", "Größe"},
        DecodeCase{"shift_jis kanji and kana", kJapaneseSjis, kJapanese},
        DecodeCase{"shift_jis half-width katakana", "\xB6\xD7\xB5\xB9", "ｶﾗｵｹ"},
        DecodeCase{"shift_jis cut in the middle of a character", "\x93\xFA\x96\x7B\x8C", "日本"},
        DecodeCase{"shift_jis mixed with ascii", "Best of \x93\xFA\x96\x7B", "Best of 日本"},
        DecodeCase{"utf-8", "日本語 Café", "日本語 Café"},
        DecodeCase{"utf-8 cut in the middle of a character", std::string("日本語").substr(0, 8), "日本"}));

TEST(ShiftJis, WritesJapaneseAsShiftJisAndLatinAsLatin1)
{
    using F = ShiftJis::Fallback;
    EXPECT_EQ(ShiftJis::encodeLegacy(kJapanese, F::QuestionMark), kJapaneseSjis);
    EXPECT_EQ(ShiftJis::encodeLegacy("Café", F::QuestionMark), "Caf\xE9");
    EXPECT_EQ(ShiftJis::encodeLegacy("abc", F::QuestionMark), "abc");
    // A field's width never splits a double-byte character.
    EXPECT_EQ(ShiftJis::encodeLegacy(kJapanese, F::QuestionMark, 5), kJapaneseSjis.substr(0, 4));
    // Characters neither form holds.
    EXPECT_EQ(ShiftJis::encodeLegacy("日本 한국", F::QuestionMark), "\x93\xFA\x96\x7B ??");
    EXPECT_EQ(ShiftJis::encodeLegacy("日本 한국", F::Utf8), "日本 한국");
}

TEST(ShiftJis, WhatItWritesReadsBack)
{
    for (const std::string text : {"日本語のタイトル", "ｶﾗｵｹ", "Café", "アーティスト名 2", "日本 Café"}) {
        const std::string bytes = ShiftJis::encodeLegacy(text, ShiftJis::Fallback::Utf8);
        EXPECT_EQ(ShiftJis::decodeLegacy(bytes), text);
    }
}

} // namespace
