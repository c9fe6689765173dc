// The slider rule and the box rule, and how they re-enter each other: what a
// band box ends showing, where its slider ends and what the band becomes, for
// what a person types; invert, the reset and EcoValue.
#include "EqualizerFixture.h"

namespace equalizertest
{
namespace
{

TEST(BoxRule, WhatIsTypedEndsAsTheBoxSliderAndBand)
{
    const struct Case {
        const char *typed;
        int startPosition; // of the slider, before typing
        const char *box;   // what the box ends showing
        int position;      // band = -position
    } cases[] = {
        {"129", -20, "0", 0},
        {"-129", -20, "0", 0},
        {"-128", 0, "-128", 128},
        {"128", 0, "128", -128},
        {"", -20, "0", 0},
        {"2.5", 0, "2", -2},
        {"3.5", 0, "4", -4},
        {"-2.5", 0, "-2", 2},
        {"127.5", 0, "128", -128},
        // The slider does not move, so nothing rewrites the box.
        {"0.4", 0, "0.4", 0},
        {"20.4", -20, "20.4", -20},
        {"abc", -20, "0", 0},
        {"1e2", -20, "0", 0},
        {"12,5", -20, "0", 0},
        // Exactly past the bound, and exactly past the half.
        {"128.0000001", 0, "0", 0},
        {"-128.0000001", 0, "0", 0},
        {"2.50000000000000001", 0, "3", -3},
        {" 12 ", 0, "12", -12},
        {"+7", 0, "7", -7},
        {"007", 0, "7", -7},
    };
    for (const Case &c : cases) {
        Equalizer f;
        f.eq.setSliderPosition(3, c.startPosition);
        f.eq.setBoxText(3, QString::fromUtf8(c.typed));
        EXPECT_EQ(f.eq.boxText(3), QString::fromUtf8(c.box)) << c.typed;
        EXPECT_EQ(f.eq.sliderPosition(3), c.position) << c.typed;
        EXPECT_EQ(f.eq.EqualizerBands()[3], -c.position) << c.typed;
        EXPECT_EQ(f.EcoValue.split(',').value(3), QString::number(c.position)) << c.typed;
    }
}

TEST(BoxRule, ANumberIsTypedKeyByKeyWithoutTheBoxTakingItsFirstKeys)
{
    Equalizer f;
    f.eq.setSliderPosition(3, -20);
    struct Step {
        const char *text;
        const char *box;
        int position;
    } steps[] = {{"-", "-", -20}, {"-4", "-4", 4}, {"-40", "-40", 40}};
    for (const Step &s : steps) {
        f.eq.setBoxText(3, QString::fromUtf8(s.text));
        EXPECT_EQ(f.eq.boxText(3), QString::fromUtf8(s.box)) << s.text;
        EXPECT_EQ(f.eq.sliderPosition(3), s.position) << s.text;
        EXPECT_EQ(f.eq.EqualizerBands()[3], -s.position) << s.text;
    }
    // Every start of a number stays as typed; a box left so shows its band again.
    for (const char *start : {"-", "+", ".", "-.", "+.", " - "}) {
        f.eq.setBoxText(3, QString::fromUtf8(start));
        EXPECT_EQ(f.eq.boxText(3), QString::fromUtf8(start));
        EXPECT_EQ(f.eq.EqualizerBands()[3], -40) << start;
        f.eq.leaveBox(3);
        EXPECT_EQ(f.eq.boxText(3), QStringLiteral("-40")) << start;
    }
    // A number is left as it stands.
    f.eq.setBoxText(3, QStringLiteral("-40.4"));
    f.eq.leaveBox(3);
    EXPECT_EQ(f.eq.boxText(3), QStringLiteral("-40.4"));
}

TEST(SliderRule, ASliderMovesItsBandBoxAndEcoValue)
{
    Equalizer f;
    f.EcoValue = QStringLiteral("stored at start-up");
    f.eq.setSliderPosition(0, 0); // no change: nothing runs
    EXPECT_EQ(f.EcoValue, QStringLiteral("stored at start-up"));
    const int positions[] = {0, -20, -40, 0, 0, 0, 0, 20, 40, 0};
    for (int i = 0; i < 10; ++i)
        f.eq.setSliderPosition(i, positions[i]);
    EXPECT_EQ(f.EcoValue, QStringLiteral("0,-20,-40,0,0,0,0,20,40,0"));
    EXPECT_EQ(f.boxes(), QStringList({"0", "20", "40", "0", "0", "0", "0", "-20", "-40", "0"}));
    EXPECT_EQ(f.bands(), f.boxes());
    // Off the slider's range: refused, as the slider refuses it.
    f.eq.setSliderPosition(2, 129);
    f.eq.setSliderPosition(2, -129);
    f.eq.setSliderPosition(10, 5);
    EXPECT_EQ(f.eq.sliderPosition(2), -40);
    EXPECT_EQ(f.EcoValue.count(','), 9);
    f.eq.setSliderPosition(9, -128);
    f.eq.setSliderPosition(0, 128);
    EXPECT_EQ(f.EcoValue, QStringLiteral("128,-20,-40,0,0,0,0,20,40,-128"));
}

TEST(Invert, InvertNegatesEveryBoxAndTwiceGivesBackTheBands)
{
    Equalizer f;
    f.eq.invert(); // flat: nothing changes
    EXPECT_EQ(f.bands(), QStringList(10, "0"));
    const int positions[] = {0, -20, -40, 0, 0, -128, 0, 20, 40, 128};
    for (int i = 0; i < 10; ++i)
        f.eq.setSliderPosition(i, positions[i]);
    const QStringList before = f.bands();
    f.eq.invert();
    EXPECT_EQ(f.bands(), QStringList({"0", "-20", "-40", "0", "0", "-128", "0", "20", "40", "128"}));
    EXPECT_EQ(f.boxes(), f.bands());
    EXPECT_EQ(f.EcoValue, QStringLiteral("0,20,40,0,0,128,0,-20,-40,-128"));
    f.eq.invert();
    EXPECT_EQ(f.bands(), before);
    EXPECT_EQ(f.EcoValue, QStringLiteral("0,-20,-40,0,0,-128,0,20,40,128"));
    // A box holding a fraction becomes its negative; its slider stays.
    f.eq.setBoxText(0, QStringLiteral("0.4"));
    f.eq.invert();
    EXPECT_EQ(f.eq.boxText(0), QStringLiteral("-0.4"));
    EXPECT_EQ(f.eq.sliderPosition(0), 0);
}

TEST(Reset, TheEditMenuResetFlattensEverySlider)
{
    Equalizer f;
    for (int i = 0; i < 10; ++i)
        f.eq.setSliderPosition(i, 10 * i - 40);
    f.eq.mEditGraphicEqualizer();
    EXPECT_EQ(f.positions(), QStringList(10, "0"));
    EXPECT_EQ(f.boxes(), QStringList(10, "0"));
    EXPECT_EQ(f.bands(), QStringList(10, "0"));
    EXPECT_EQ(f.EcoValue, QStringLiteral("0,0,0,0,0,0,0,0,0,0"));
}

} // namespace
} // namespace equalizertest
