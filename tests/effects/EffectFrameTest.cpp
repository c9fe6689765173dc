// The frames of Picture4, pixel for pixel, against expectations worked out by
// hand from the formulas (twips, nearest() with halves to even) for arrays
// the tests choose. Each expectation is written as the rows and columns it
// lights, never by running the drawing code.
#include <QImage>
#include <QtGlobal>
#include <array>
#include <climits>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>

#include "effects/EffectFrame.h"

namespace
{

using effects::EffectFrame;
using effects::Levels;
using effects::Scheme;

using Arr = std::array<int, EffectFrame::Points>;
using Pixel = std::pair<int, int>; // column, row

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);
const QRgb Blue = qRgb(0, 0, 255);
const Scheme YellowToOrange{255, 0, 65535};

Arr filled(int value)
{
    Arr a;
    a.fill(value);
    return a;
}

// Every pixel of the image: those in `lit` must have their colour, all others
// the background.
void expectPixels(const QImage &img, const std::set<Pixel> &lit, QRgb colour, QRgb background,
                  const std::string &what)
{
    ASSERT_EQ(img.size(), QSize(118, 45));
    int wrong = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb want = lit.count({x, y}) ? colour : background;
            const QRgb got = img.pixel(x, y) | 0xff000000u;
            if (got != (want | 0xff000000u) && ++wrong <= 5)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex << got << " not "
                              << want;
        }
    EXPECT_EQ(wrong, 0) << what;
}

std::set<Pixel> row(int y, int fromX, int toX)
{
    std::set<Pixel> s;
    for (int x = fromX; x <= toX; ++x)
        s.insert({x, y});
    return s;
}

std::set<Pixel> column(int x, int fromY, int toY)
{
    std::set<Pixel> s;
    for (int y = fromY; y <= toY; ++y)
        s.insert({x, y});
    return s;
}

std::set<Pixel> join(std::initializer_list<std::set<Pixel>> parts)
{
    std::set<Pixel> s;
    for (const auto &p : parts)
        s.insert(p.begin(), p.end());
    return s;
}

// The topmost and bottommost rows of column x not in the background colour.
std::pair<int, int> litRows(const QImage &img, int x)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        if ((img.pixel(x, y) & 0xffffff) != 0) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    return {top, bottom};
}

QImage waveOf(const Arr &A, const Arr &B)
{
    QImage img = EffectFrame::makeArea(White);
    EffectFrame::wave(img, White, A.data(), B.data());
    return img;
}

TEST(EffectFrame, NearestTakesHalvesToTheEvenNeighbour)
{
    const struct {
        long long num, den, want;
    } cases[] = {{1, 2, 0}, {3, 2, 2}, {5, 2, 2},   {-1, 2, 0},  {-3, 2, -2}, {45, 2, 22},
                 {7, 3, 2}, {8, 3, 3}, {-7, 3, -2}, {-8, 3, -3}, {30, 15, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(EffectFrame::nearest(c.num, c.den), c.want) << c.num << "/" << c.den;
}

TEST(EffectFrame, LinesSetTheirFirstPixelNotTheirLastAndTakeTheUpperOrLeftPixelAtAHalf)
{
    const struct {
        int x0, y0, x1, y1;
        std::set<Pixel> lit;
    } cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}}, // (2, 0.5): the upper pixel
        {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}}, // the same line drawn backwards
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}}, // (0.5, 2): the left pixel
        {5, 5, 8, 8, {{5, 5}, {6, 6}, {7, 7}}},         // a diagonal
        {3, 2, 3, 2, {}},                               // no length, no pixel
        {116, 3, 121, 3, {{116, 3}, {117, 3}}},         // off the right edge: clipped
        {2, -3, 2, 2, {{2, 0}, {2, 1}}},                // from above the top edge
    };
    for (const auto &c : cases) {
        QImage img = EffectFrame::makeArea(White);
        EffectFrame::lineTo(img, c.x0, c.y0, c.x1, c.y1, Blue);
        expectPixels(img, c.lit, Blue, White.rgb(),
                     "line " + std::to_string(c.x0) + "," + std::to_string(c.y0) + " to " +
                         std::to_string(c.x1) + "," + std::to_string(c.y1));
    }
}

TEST(EffectFrame, AZeroWaveIsRow22FromPixel0To116)
{
    // v = 100 everywhere: y = nearest(22.5) = 22; the last point is at x =
    // nearest(1770 / 256 x 254 / 15) = 117 and its own pixel is not drawn.
    expectPixels(waveOf(filled(0), filled(0)), row(22, 0, 116), Blue, White.rgb(), "zero wave");
}

TEST(EffectFrame, OddSumsInTheWaveRoundTheirHalfToEven)
{
    const struct {
        int a, b, row;
    } cases[] = {
        {1, 0, 22},     // 100.5 -> 100 -> 22.5 -> 22 (rounding up would give row 23)
        {14, 13, 26},   // 113.5 -> 114 -> 25.65 -> 26 (cutting the half off: 25)
        {-5, -4, 22},   // 95.5 -> 96 -> 21.6 -> 22 (rounding away from zero: 21)
        {-80, -79, 4},  // 20.5 -> 20 -> 4.5 -> 4 (rounding halves up: 5)
        {-40, -40, 14}, // 60 -> 13.5 -> 14
    };
    for (const auto &c : cases)
        expectPixels(waveOf(filled(c.a), filled(c.b)), row(c.row, 0, 116), Blue, White.rgb(),
                     "wave " + std::to_string(c.a) + "+" + std::to_string(c.b));
}

TEST(EffectFrame, ASpikeInTheWaveIsDrawnSegmentBySegment)
{
    // One point at v = 195 (y = nearest(43.875) = 44), all others at row 22.
    // At k = 192: x = nearest(88.5) = 88, the same column as k = 190 (87.58);
    // k = 188 is at 87 and k = 194 at 89. Segments: (87,22)-(88,22) sets
    // (87,22); (88,22)-(88,44) sets rows 22..43 of column 88; (88,44)-(89,22)
    // climbs 22 rows over one column: rows 44..33 in column 88 (row 33 is the
    // exact half, which takes the left pixel), rows 32..23 in column 89.
    Arr A = filled(0), B = filled(0);
    A[192] = 95;
    B[192] = 95;
    const QImage up = waveOf(A, B);
    expectPixels(up, join({row(22, 0, 116), column(88, 22, 44), column(89, 23, 32)}), Blue, White.rgb(),
                 "spike at 192");

    // At k = 64: x = nearest(29.5) = 30; k = 62 is at 29 (28.58) and k = 66
    // at 30 (30.42). (29,22)-(30,44) goes down 22 rows: rows 22..33 in column
    // 29 (row 33 the half, to the left), rows 34..43 in column 30; then
    // (30,44)-(30,22) sets rows 44..23 of column 30.
    A = filled(0);
    B = filled(0);
    A[64] = 95;
    B[64] = 95;
    expectPixels(waveOf(A, B), join({row(22, 0, 116), column(29, 22, 33), column(30, 22, 44)}), Blue,
                 White.rgb(), "spike at 64");

    // v = 200 puts the point on row 45, below the area: its pixels are
    // dropped. (29,22)-(30,45) spans 23 rows: 22..33 in column 29, 34..44 in
    // column 30.
    A[64] = 100;
    B[64] = 100;
    expectPixels(waveOf(A, B), join({row(22, 0, 116), column(29, 22, 33), column(30, 22, 44)}), Blue,
                 White.rgb(), "spike off the bottom");
}

struct Spectrum {
    QImage img = EffectFrame::makeArea(Black);
    Levels levels;
    Arr S1 = filled(0), S2 = filled(0);
    Scheme scheme = YellowToOrange;
    void frame(int effect)
    {
        EffectFrame::spectrum(img, Black, effect, S1.data(), S2.data(), levels, scheme);
    }
};

TEST(EffectFrame, SilenceShowsOnePeakColouredPixelPerColumnOnRow44)
{
    // Effect 2: one-pixel columns 0..117 (118..255 are off the area); 3: two
    // pixels every 2 (all of 0..117); 4: columns 0,1, 3,4, ... 84,85; 5 and 6:
    // 0,1, 4,5, ... 60,61. The bar's one bottom row is covered by the dot.
    const struct {
        int effect, step, lastColumn;
        bool wide;
    } cases[] = {{2, 1, 117, false}, {3, 2, 117, true}, {4, 3, 85, true}, {5, 4, 61, true}, {6, 4, 61, true}};
    for (const auto &c : cases)
        for (int silent : {0, 40}) {
            Spectrum s;
            s.S1 = filled(silent);
            s.S2 = filled(silent - 5);
            s.scheme = {60, 255, 16769024}; // "3 - 水色から青へ": dots RGB 0, 224, 255
            s.frame(c.effect);
            std::set<Pixel> lit;
            for (int x = 0; x <= c.lastColumn; ++x)
                if (x % c.step == 0 || (c.wide && x % c.step == 1))
                    lit.insert({x, 44});
            expectPixels(s.img, lit, qRgb(0, 224, 255), Black.rgb(),
                         "silence " + std::to_string(silent) + " in effect " + std::to_string(c.effect));
        }
}

TEST(EffectFrame, HeightsRoundTheirHalvesToEven)
{
    // h = nearest(675 / 70 x (v - 40)) twips, from a zero level.
    const struct {
        int v, bar;
    } cases[] = {{40, 0}, {0, 0}, {47, 68}, {61, 202}, {54, 135}, {110, 675}, {111, 685}};
    for (const auto &c : cases) {
        Spectrum s;
        s.S1[5] = c.v;
        s.frame(2);
        EXPECT_EQ(s.levels.BarLevel[5], c.bar) << c.v;
        EXPECT_EQ(s.levels.PeakLevel[5], c.bar) << c.v;
    }
}

TEST(EffectFrame, AfterALoudFrameTheBarFalls100AndTheDot30TwipsATick)
{
    Spectrum s;
    s.S1[10] = 110; // h = 675: the whole column; the dot at row nearest(-10 / 15) = -1 is clipped
    s.frame(2);
    EXPECT_EQ(litRows(s.img, 10), std::make_pair(0, 44));
    EXPECT_EQ(s.img.pixel(10, 0) & 0xffffff, qRgb(255, 0, 0) & 0xffffff); // a bar pixel, no dot

    // Silent frames: bar = 675 - 100 n (not below 0), bar rows 44 - floor(bar /
    // 15) .. 44; dot = 675 - 30 n (not below the bar), on row nearest((665 -
    // dot) / 15).
    s.S1[10] = 0;
    const struct {
        int tick, bar, dot, barTopRow, dotRow;
    } falls[] = {{1, 575, 645, 6, 1}, {2, 475, 615, 13, 3}, {3, 375, 585, 19, 5}, {6, 75, 495, 39, 11},
                 {7, 0, 465, 44, 13}, {22, 0, 15, 44, 43},  {23, 0, 0, 44, 44}};
    int tick = 0;
    for (const auto &f : falls) {
        while (tick < f.tick) {
            s.frame(2);
            ++tick;
        }
        EXPECT_EQ(s.levels.BarLevel[10], f.bar) << "tick " << f.tick;
        EXPECT_EQ(s.levels.PeakLevel[10], f.dot) << "tick " << f.tick;
        const QRgb dot = qRgb(255, 255, 0);
        EXPECT_EQ(s.img.pixel(10, f.dotRow), dot) << "tick " << f.tick;
        for (int y = 0; y < 45; ++y) {
            if (y == f.dotRow)
                continue;
            const bool bar = y >= f.barTopRow;
            EXPECT_EQ((s.img.pixel(10, y) & 0xffffff) != 0, bar) << "tick " << f.tick << " row " << y;
        }
    }

    // A bar rising past the dot takes the dot with it: v = 54 gives 135 twips,
    // rows 35..44, and the dot on the bar's top row 35.
    s.S1[10] = 54;
    s.frame(2);
    EXPECT_EQ(s.levels.PeakLevel[10], 135);
    EXPECT_EQ(litRows(s.img, 10), std::make_pair(35, 44));
    EXPECT_EQ(s.img.pixel(10, 35), qRgb(255, 255, 0));
}

TEST(EffectFrame, BarColoursRunFromGreen247OnRow44ToNoneAtMidHeight)
{
    // Row r is yy = 665 - 15 (44 - r) twips; t = nearest(yy x 255 / 675),
    // green = 2t - 255 but not below 0: row 44 251 -> 247, row 43 246 -> 237,
    // row 23 132 -> 9, row 22 127 -> 0 (the bar's upper half has no green).
    const struct {
        Scheme scheme;
        int red, blue;
    } schemes[] = {{YellowToOrange, 255, 0}, {{60, 255, 16769024}, 60, 255}, {{300, -7, 65280}, 255, 0}};
    const std::pair<int, int> greens[] = {{44, 247}, {43, 237}, {23, 9}, {22, 0}, {0, 0}};
    for (const auto &sc : schemes) {
        Spectrum s;
        s.scheme = sc.scheme;
        s.S1[7] = 110;
        s.frame(2);
        for (const auto &[y, green] : greens)
            EXPECT_EQ(s.img.pixel(7, y), qRgb(sc.red, green, sc.blue)) << "row " << y;
    }
}

TEST(EffectFrame, PeakDotsTakeTheLow24BitsOfEVarAsRedGreenBlue)
{
    const struct {
        int EVar;
        QRgb colour;
    } cases[] = {{65535, qRgb(255, 255, 0)},           {16777215, qRgb(255, 255, 255)},
                 {16769024, qRgb(0, 224, 255)},        {65280, qRgb(0, 255, 0)},
                 {0x12345678, qRgb(0x78, 0x56, 0x34)}, {-1, qRgb(255, 255, 255)}};
    for (const auto &c : cases) {
        Spectrum s;
        s.scheme.EVar = c.EVar;
        s.frame(6);
        EXPECT_EQ(s.img.pixel(0, 44), c.colour) << c.EVar;
        EXPECT_EQ(s.img.pixel(1, 44), c.colour) << c.EVar;
        EXPECT_EQ(s.img.pixel(2, 44), Black.rgb()) << c.EVar;
    }
}

TEST(EffectFrame, Effect3Column2ShowsIndex4AndTheLouderOfTheTwoArrays)
{
    Spectrum s;
    s.S1[4] = 50;
    s.S2[4] = 110; // the louder: the full column
    s.S1[2] = 110; // indexes 1..3 are not read by effect 3
    s.S1[3] = 110;
    s.frame(3);
    for (int x : {2, 3})
        EXPECT_EQ(litRows(s.img, x), std::make_pair(0, 44)) << x;
    for (int x : {0, 1, 4, 5})
        EXPECT_EQ(litRows(s.img, x), std::make_pair(44, 44)) << x;
    EXPECT_EQ(s.levels.BarLevel[4], 675);
    EXPECT_EQ(s.levels.BarLevel[2], 0);
}

TEST(EffectFrame, LevelsCarryFromEffect2IntoEffect5)
{
    Spectrum s;
    s.S1[16] = 110; // effect 2 column 16; effect 5 shows index 16 in columns 4 and 5
    s.frame(2);
    s.S1[16] = 0;
    s.frame(5); // bar 575: rows 6..44; dot 645: row 1
    for (int x : {4, 5}) {
        EXPECT_EQ(litRows(s.img, x), std::make_pair(1, 44)) << x;
        EXPECT_EQ(s.img.pixel(x, 2), Black.rgb()) << x;
        EXPECT_EQ(s.img.pixel(x, 6), qRgb(255, 0, 0)) << x;
    }
    // Effect 6 shows the dot only: 615 after another tick, row 3.
    s.frame(6);
    EXPECT_EQ(litRows(s.img, 4), std::make_pair(3, 3));
}

TEST(EffectFrame, AnyEngineValueIsDrawnWithoutAWarningOrAPixelOffTheArea)
{
    QList<QString> messages;
    static QList<QString> *sink = nullptr;
    sink = &messages;
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { sink->append(m); });
    for (int value : {INT_MIN, -1000, 1000, INT_MAX}) {
        const Arr a = filled(value);
        QImage img = EffectFrame::makeArea(White);
        EffectFrame::wave(img, White, a.data(), a.data());
        Spectrum s;
        s.S1 = a;
        s.S2 = a;
        for (int effect = 2; effect <= 6; ++effect)
            for (int i = 0; i < 3; ++i)
                s.frame(effect);
        EXPECT_EQ(s.img.size(), QSize(118, 45));
    }
    qInstallMessageHandler(old);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
