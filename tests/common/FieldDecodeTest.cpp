#include <gtest/gtest.h>

#include "common/DataFile.h"
#include "common/TextCodec.h"

using common::DataFile;

// Reading the fields straight from the bytes must give exactly what decoding
// the whole text first gives, for every kind of file the program meets.
TEST(FieldDecode, BytesGiveTheSameFieldsAsTheDecodedText)
{
    const QByteArray cases[] = {
        QByteArray("\"Blue Sky\"\r\n\"/m/Blue Sky.mp3\"\r\n"),
        QByteArray(
            "\xEF\xBB\xBF\"\xE9\x9D\x92\xE7\xA9\xBA\",\xE6\x97\xA5\xE6\x9C\xAC\r\n  a,,b"), // BOM, UTF-8
        QByteArray("\"\x90\xC2\x8B\xF3\"\r\n\x93\xfa\x96\x7b,x\n"),                         // Shift_JIS
        QByteArray("\"a\"junk,\"b\"\r\n\"open quote\r\nrest"),
        QByteArray("\"bad \xff\xfe byte\",\"cut \x82\"\r\n"), // neither valid UTF-8 nor Shift_JIS
        QByteArray("\"n\0ul\",z\r\n\r\n   \r\n", 17),
        QByteArray("x,\xEF\xBB\xBFmarked\r\n\"\xEF\xBB\xBFquoted\"\r\n"), // U+FEFF starting a field stays
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\"second mark\"\r\n"),
        QByteArray(),
    };
    for (const QByteArray &bytes : cases)
        EXPECT_EQ(DataFile::decodeFields(bytes), DataFile::parseFields(common::TextCodec::decode(bytes)))
            << bytes.toHex().constData();
    EXPECT_EQ(DataFile::decodeFields(cases[std::size(cases) - 3]).value(1), QStringLiteral("\uFEFFmarked"));
    EXPECT_EQ(DataFile::decodeValues(cases[std::size(cases) - 2], DataFile::OtherLines::Fields),
              QStringList{QStringLiteral("\uFEFF\"second mark\"")})
        << "only the file's own mark is dropped";
}
