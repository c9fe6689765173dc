/*
 * Checks that ValueForm turns setting values into text and back, and answers text it cannot use
 * with an empty optional. Places come back in single precision, whole numbers are rounded and then
 * held to the range of their reader, and flags accept words as well as numbers. Tables of inputs
 * drive most of the checks, and no test depends on another.
 */
#include <gtest/gtest.h>
#include <optional>

#include "settings/ValueForm.h"

using settings::ValueForm;

TEST(ValueFormTest, PlacesWriteInPlainDecimalAndReadBack)
{
    struct Case {
        double twips;
        const char *written;
    } cases[] = {{1230, "1230"}, {-45, "-45"}, {12.5, "12.5"}, {0, "0"}, {40000, "40000"}, {0.1, "0.1"}};
    for (const Case &c : cases) {
        EXPECT_EQ(ValueForm::writePlace(c.twips), QString::fromLatin1(c.written));
        // Reading narrows to float, so 0.1 comes back as about 0.10000000149 and a comparison with
        // the plain double would fail.
        EXPECT_EQ(ValueForm::readPlace(ValueForm::writePlace(c.twips)), double(float(c.twips)));
    }
    EXPECT_EQ(ValueForm::readPlace(QStringLiteral("1.5e3")), 1500.0);
    for (const char *bad : {"", "left", "12px", "inf", "nan", "0x10", "1e400"})
        EXPECT_FALSE(ValueForm::readPlace(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(ValueFormTest, WholeNumbersRoundHalvesToEvenWithinTheirWidth)
{
    struct Case {
        const char *text;
        // The range applies after rounding: 2.5 becomes 2 and fits all three readers, while 3.5
        // becomes 4, which readBox refuses.
        std::optional<int> int8, int16, box;
    } cases[] = {
        {"0", 0, 0, 0},
        {"255", 255, 255, std::nullopt},
        {"256", std::nullopt, 256, std::nullopt},
        {"-1", std::nullopt, -1, std::nullopt},
        {"2.5", 2, 2, 2},
        {"3.5", 4, 4, std::nullopt},
        {"1.5", 2, 2, 2},
        {"0.5", 0, 0, 0},
        {"5", 5, 5, std::nullopt},
        {"32768", std::nullopt, std::nullopt, std::nullopt},
        {"x", std::nullopt, std::nullopt, std::nullopt},
        {" 7 ", 7, 7, std::nullopt},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(ValueForm::readInt8(t), c.int8) << c.text;
        EXPECT_EQ(ValueForm::readInt16(t), c.int16) << c.text;
        EXPECT_EQ(ValueForm::readBox(t), c.box) << c.text;
    }
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(ValueForm::readInt32(QStringLiteral("-2147483648")), -2147483647 - 1);
    EXPECT_FALSE(ValueForm::readInt32(QStringLiteral("2147483648")).has_value());
}

TEST(ValueFormTest, FlagsAcceptTrueFalseInAnyCaseOrANumber)
{
    struct Case {
        const char *text;
        std::optional<bool> flag;
    } cases[] = {{"True", true}, {"FALSE", false}, {"true", true},        {"1", true},
                 {"0", false},   {"-1", true},     {"yes", std::nullopt}, {"", std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(ValueForm::readFlag(QString::fromLatin1(c.text)), c.flag) << c.text;
    EXPECT_EQ(ValueForm::readFlag(ValueForm::writeFlag(true)), true);
    EXPECT_EQ(ValueForm::readFlag(ValueForm::writeFlag(false)), false);
}
