/*
 * Checks how IniFile reads, changes and writes back an ini file, mostly by comparing whole byte
 * strings. The usual path is to write raw bytes, load them, look up or set values in memory, then
 * save and read the file again. Some tests load the saved file into a second object, which shows
 * what a later start would find. The rules pinned here are that names match without regard to
 * case, the first of repeated sections or keys counts, and lines that were not set keep their
 * bytes.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "settings/IniFile.h"

using settings::IniFile;

namespace
{

// Opened without the Text flag, so line ends arrive as stored and CRLF can be compared. A file
// that cannot be opened gives empty bytes, which then fail the comparison in the test.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test. The file is
// closed on return, so the bytes are written out before the test loads them.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct IniFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Setting.ini")); }
};

} // namespace

TEST_F(IniFileTest, ReadsSectionsAndKeysWithoutRegardToCase)
{
    // Mixes CRLF and bare LF, and puts spaces around one key and its value, which the lookup must
    // strip.
    writeAll(path(), "; note\r\n[LRD Setting]\r\nMainLeft=1230\r\n\r\n[lrd option]\nTASKTRAY = True \n");
    IniFile ini(path());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(QStringLiteral("LRD SETTING"), QStringLiteral("mainleft")), QStringLiteral("1230"));
    EXPECT_EQ(ini.value(QStringLiteral("LRD Option"), QStringLiteral("TaskTray")), QStringLiteral("True"));
    // The key exists, but in the other section; a lookup must not cross sections.
    EXPECT_FALSE(ini.value(QStringLiteral("LRD Option"), QStringLiteral("MainLeft")).has_value());
    EXPECT_FALSE(ini.value(QStringLiteral("Other"), QStringLiteral("MainLeft")).has_value());
}

TEST_F(IniFileTest, ReplacesInPlaceAppendsToSectionAndKeepsUnknownLines)
{
    writeAll(path(), "garbage line\r\n[A]\r\nx=1\r\n; kept\r\ny=2\r\n\r\n[B]\r\nz=3\r\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.load());
    // Replaces the line y=2 where it stands, and the new line takes the caller's spelling of the
    // key, Y=20.
    ini.setValue(QStringLiteral("a"), QStringLiteral("Y"), QStringLiteral("20"));
    // A new key goes after the section's last line with text, before the blank line that separates
    // it from [B].
    ini.setValue(QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("n"));
    ini.setValue(QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("v"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(
        readAll(path()),
        QByteArray(
            "garbage line\r\n[A]\r\nx=1\r\n; kept\r\nY=20\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n[C]\r\nk=v\r\n"));
}

TEST_F(IniFileTest, CreatesAMissingFile)
{
    IniFile ini(path());
    // A failed load leaves the object usable: the value set next creates both the section and the
    // file.
    EXPECT_FALSE(ini.load());
    ini.setValue(QStringLiteral("LRD Option"), QStringLiteral("ESN"), QStringLiteral("2"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path()), QByteArray("[LRD Option]\r\nESN=2\r\n"));
}

TEST_F(IniFileTest, ToleratesBinaryGarbageAndHugeLines)
{
    // The length is given because the text holds NUL bytes; without it the array would end after
    // the first two bytes.
    QByteArray bytes("\xff\xfe\x00\x01[A]\x00junk\r\n", 14);
    bytes += "[A]\r\nbig=" + QByteArray(1024 * 1024, 'x') + "\r\n";
    bytes += "nul=ab" + QByteArray(1, '\0') + "cd\r\n";
    bytes += QByteArray("\x81\x40\x82\xa0=\x93\xfa\x96\x7b\r\n"); // Shift_JIS key and value
    bytes += "sj=\x93\xfa\x96\x7b\r\n";
    writeAll(path(), bytes);
    IniFile ini(path());
    ASSERT_TRUE(ini.load());
    // The value is shortened only when read. The comparison at the end shows that save() still
    // writes the full megabyte.
    EXPECT_EQ(ini.value(QStringLiteral("A"), QStringLiteral("big"))->size(), IniFile::MaxValueBytes);
    EXPECT_EQ(ini.value(QStringLiteral("A"), QStringLiteral("nul")), QStringLiteral("ab"));
    // These bytes are not valid UTF-8, yet they are read as Shift_JIS.
    EXPECT_EQ(ini.value(QStringLiteral("A"), QStringLiteral("sj")), QStringLiteral("日本"));
    ini.setValue(QStringLiteral("A"), QStringLiteral("sj"), QStringLiteral("x"));
    ASSERT_TRUE(ini.save());
    // Every line it did not touch is kept byte for byte.
    QByteArray expected = bytes;
    expected.replace("sj=\x93\xfa\x96\x7b", "sj=x");
    EXPECT_EQ(readAll(path()), expected);
}

TEST_F(IniFileTest, LongUtf8ValueIsCutAtACharacterBoundary)
{
    // The single-byte "a" shifts the three-byte characters: 340 of them end at 1021, and one more
    // would end at 1024. The cut must fall between two characters, since half of one would decode
    // to the replacement character.
    writeAll(path(), "[A]\r\nk=" + QByteArray("a") + QString(600, QChar(0x65e5)).toUtf8() + "\r\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.load());
    const QString v = *ini.value(QStringLiteral("A"), QStringLiteral("k"));
    EXPECT_EQ(v.toUtf8().size(), 1021); // 1 + 340 characters of 3 bytes
    EXPECT_FALSE(v.contains(QChar::ReplacementCharacter));
}

TEST_F(IniFileTest, LineBreaksInAValueCannotInjectKeys)
{
    IniFile ini(path());
    // The CR and LF are dropped and the rest is joined on one line. Kept, they would make
    // MainLeft=5.mp3 a line of its own, which the second object would read as a key.
    ini.setValue(QStringLiteral("A"), QStringLiteral("CashPath"), QStringLiteral("/m/a\r\nMainLeft=5.mp3"));
    ASSERT_TRUE(ini.save());
    IniFile back(path());
    ASSERT_TRUE(back.load());
    EXPECT_FALSE(back.value(QStringLiteral("A"), QStringLiteral("MainLeft")).has_value());
    EXPECT_EQ(back.value(QStringLiteral("A"), QStringLiteral("CashPath")),
              QStringLiteral("/m/aMainLeft=5.mp3"));
}

TEST_F(IniFileTest, RepeatedSectionsAndKeysTheFirstCounts)
{
    writeAll(path(), "[A]\r\nk=1\r\nk=2\r\n\r\n[B]\r\nk=3\r\n[a]\r\nk=4\r\nj=5\r\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(QStringLiteral("a"), QStringLiteral("K")), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("B"), QStringLiteral("k")), QStringLiteral("3"));
    // j stands only under the repeated [a], so it counts as absent.
    EXPECT_FALSE(ini.value(QStringLiteral("A"), QStringLiteral("j")).has_value())
        << "only the first [A] counts";
    ini.setValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("x"));
    // Adds j to the first [A] and leaves the j=5 of the repeated section alone.
    ini.setValue(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("6"));
    ini.setValue(QStringLiteral("A"), QStringLiteral("J"), QStringLiteral("7")); // the line just added
    ini.setValue(QStringLiteral("New"), QStringLiteral("n"), QStringLiteral("1"));
    // Finds the section created by the call before, in another spelling, so m joins n under [New]
    // and no second header appears.
    ini.setValue(QStringLiteral("new"), QStringLiteral("m"), QStringLiteral("2"));
    EXPECT_EQ(ini.value(QStringLiteral("A"), QStringLiteral("j")), QStringLiteral("7"));
    EXPECT_EQ(ini.value(QStringLiteral("NEW"), QStringLiteral("M")), QStringLiteral("2"));
    EXPECT_EQ(
        ini.bytes(),
        QByteArray(
            "[A]\r\nk=x\r\nk=2\r\nJ=7\r\n\r\n[B]\r\nk=3\r\n[a]\r\nk=4\r\nj=5\r\n[New]\r\nn=1\r\nm=2\r\n"));
}

TEST_F(IniFileTest, AKeyAddedBeforeARepeatedSectionStaysInTheFirst)
{
    // The first [A] ends with a line that is no key, right before the repeated
    // [a]: a key added to [A] goes under the first header, where the next load
    // finds it.
    writeAll(path(), "[A]\r\nk=1\r\nnote\r\n[a]\r\nj=5\r\n");
    IniFile ini(path());
    ASSERT_TRUE(ini.load());
    // The new key goes below "note" and above the repeated header; placed after j=5 it would
    // belong to a section the next load ignores.
    ini.setValue(QStringLiteral("A"), QStringLiteral("n"), QStringLiteral("2"));
    EXPECT_EQ(ini.bytes(), QByteArray("[A]\r\nk=1\r\nnote\r\nn=2\r\n[a]\r\nj=5\r\n"));
    ASSERT_TRUE(ini.save());
    IniFile back(path());
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.value(QStringLiteral("A"), QStringLiteral("n")), QStringLiteral("2"));
}

TEST_F(IniFileTest, AHugeFileIsIndexedOnceAndKeptWhole)
{
    // Many sections and keys, junk and blank lines: every lookup finds its own
    // line, and a save changes only the lines that were set.
    QByteArray bytes;
    // A value is s * 1000 + k with k below 500, so no two are equal and a lookup that lands in the
    // wrong section is noticed.
    for (int s = 0; s < 200; ++s) {
        bytes += "[Section " + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < 500; ++k)
            bytes += "Key" + QByteArray::number(k) + "=" + QByteArray::number(s * 1000 + k) + "\r\n";
        bytes += "junk without equals\r\n\r\n";
    }
    writeAll(path(), bytes);
    IniFile ini(path());
    ASSERT_TRUE(ini.load());
    for (int s = 0; s < 200; s += 37)
        for (int k = 0; k < 500; k += 61)
            EXPECT_EQ(ini.value(QStringLiteral("section %1").arg(s), QStringLiteral("KEY%1").arg(k)),
                      QString::number(s * 1000 + k));
    EXPECT_FALSE(ini.value(QStringLiteral("Section 3"), QStringLiteral("Key500")).has_value());
    // One line is replaced near the end and one is inserted near the start; both must hit their
    // own section even though the insertion moves what follows it.
    ini.setValue(QStringLiteral("Section 199"), QStringLiteral("Key0"), QStringLiteral("first"));
    ini.setValue(QStringLiteral("Section 5"), QStringLiteral("Added"), QStringLiteral("new"));
    QByteArray expected = bytes;
    expected.replace("[Section 199]\r\nKey0=199000\r\n", "[Section 199]\r\nKey0=first\r\n");
    // 5499 is 5 * 1000 + 499, the last key of section 5. The added line goes after the junk line
    // and before the blank one.
    expected.replace("Key499=5499\r\njunk without equals\r\n",
                     "Key499=5499\r\njunk without equals\r\nAdded=new\r\n");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readAll(path()), expected);
}
