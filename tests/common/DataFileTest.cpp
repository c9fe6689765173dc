/*
 * Pins how the program's list files are split into fields, written back and read from Shift_JIS,
 * and how Format turns times, positions and paths into display strings. The parsing tests work on
 * text and bytes in memory, while the file tests each use a temporary directory of their own. No
 * state is shared, so the tests can run in any order.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/DataFile.h"
#include "common/Format.h"
#include "common/TextCodec.h"

using common::DataFile;

// A closing quote ends the field and the rest up to the comma or line end is dropped: "a"junk,b
// gives a and b. Nothing between two commas is an empty field, but a blank line gives no field. A
// quote that is not closed takes everything after it, line breaks included.
TEST(FieldReader, ReadsFieldsByTheOneRule)
{
    struct Case {
        const char *text;
        QStringList fields;
    } cases[] = {
        {"\"Blue Sky\"\r\n\"D:\\Music\\Blue Sky.mp3\"\r\n", {"Blue Sky", "D:\\Music\\Blue Sky.mp3"}},
        {"\"red,blue\"\r\n\"/m/a,b.mp3\"\n", {"red,blue", "/m/a,b.mp3"}},
        {"  a,b\r\nc", {"a", "b", "c"}},
        {"\"a\"junk,b", {"a", "b"}},
        {"\"a\"junk\r\n\"b\"", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"\"open quote\r\nrest", {"open quote\r\nrest"}},
        {"\r\n\r\n  \r\n", {}},
        {"007\r\n", {"007"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataFile::parseFields(QString::fromUtf8(c.text)), c.fields) << c.text;
}

// A line that both starts and ends with a quote is one value: only the outer pair goes, so "a","b"
// becomes a","b. A lone quote cannot be its own partner and stays as text under Whole.
TEST(FieldReader, OneValuePerLineKeepsQuotesAndCommasOfQuotedLines)
{
    using O = DataFile::OtherLines;
    struct Case {
        const char *text;
        O other;
        QStringList values;
    } cases[] = {
        {"\"Say \"Hi\"\"\r\n\"/m/Say \"Hi\".wav\"\r\n", O::Fields, {"Say \"Hi\"", "/m/Say \"Hi\".wav"}},
        {"\"a\",\"b\"\r\n", O::Fields, {"a\",\"b"}},
        {"\"\"\"lead\"\r\n\"trail\"\"\"\n", O::Fields, {"\"\"lead", "trail\"\""}},
        {"\"red,blue\"\r\n", O::Fields, {"red,blue"}},
        // Older and hand-made lines: the field rule.
        {"  a,b\r\nc\r\n\"x\"junk\r\n", O::Fields, {"a", "b", "c", "x"}},
        {"\r\n\r\n  \r\n\"\"\r\n", O::Fields, {""}},
        // Histories: any other line is one entry, commas and all.
        {"Earth, Wind & Fire\r\n\"Weird Al\"\r\na\"b\r\n  \r\n",
         O::Whole,
         {"Earth, Wind & Fire", "Weird Al", "a\"b"}},
        {"\"\r\n", O::Whole, {"\""}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataFile::decodeValues(QByteArray(c.text), c.other), c.values) << c.text;
    // Shift_JIS lines from the older program read the same way.
    EXPECT_EQ(DataFile::decodeValues("\"\x90\xC2\x8B\xF3\"\r\n", O::Fields),
              QStringList({QString::fromUtf8("青空")}));
}

TEST(DataFileIo, QuotedLinesRoundTripAndAreByteExact)
{
    QTemporaryDir dir;
    QString path = dir.filePath("AllList.dat");
    ASSERT_TRUE(DataFile::writeQuotedLines(path, {"Blue Sky", "D:\\Music\\Blue Sky.mp3"}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // 8 + 21 characters, plus two quotes and CR LF on each of the two lines: 12 + 25 = 37.
    EXPECT_EQ(bytes.size(), 37);
    EXPECT_EQ(bytes, QByteArray("\"Blue Sky\"\r\n\"D:\\Music\\Blue Sky.mp3\"\r\n"));
    EXPECT_EQ(DataFile::readFields(path), QStringList({"Blue Sky", "D:\\Music\\Blue Sky.mp3"}));

    // An empty list must truncate the old file, not leave the two earlier lines in it.
    ASSERT_TRUE(DataFile::writeQuotedLines(path, {}));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(DataFileIo, ShiftJisFilesFromTheOlderProgramRead)
{
    QTemporaryDir dir;
    QString path = dir.filePath("Title.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "青空" in Shift_JIS, quoted, CR LF.
    f.write("\"\x90\xC2\x8B\xF3\"\r\n");
    // Closing flushes QFile's buffer; readFields opens the path by itself.
    f.close();
    EXPECT_EQ(DataFile::readFields(path), QStringList({QString::fromUtf8("青空")}));
}

TEST(Format, TimesPositionsAndRates)
{
    EXPECT_EQ(common::Format::minSec(7), "00:07");
    // Minutes do not roll over into hours: 3725 = 62 * 60 + 5.
    EXPECT_EQ(common::Format::minSec(3725), "62:05");
    EXPECT_EQ(common::Format::minSec(10000), "166:40");
    EXPECT_EQ(common::Format::zeroPad(7, 4), "0007");
    EXPECT_EQ(common::Format::zeroPad(10000, 4), "10000");
    // The index counts from zero, so 2 shows as 0003 and -1, no track, as 0000.
    EXPECT_EQ(common::Format::position(-1, 123), "0000/0123");
    EXPECT_EQ(common::Format::position(2, 120), "0003/0120");
    EXPECT_EQ(common::Format::kiloHertz(44100), "44.1kHz");
    EXPECT_EQ(common::Format::kiloHertz(48000), "48kHz");
    EXPECT_EQ(common::Format::kiloHertz(22050), "22.05kHz");
    EXPECT_EQ(common::Format::baseName("/m/Blue Sky.mp3"), "Blue Sky");
    EXPECT_EQ(common::Format::extension("/m/a.b/noext"), "");
    EXPECT_EQ(common::Format::extension("/m/A.MP3"), "MP3");
    EXPECT_EQ(common::Format::parentFolder("/m/x/a.mp3"), "/m/x");
}
