#pragma once
// One frame of the effect area Picture4, drawn into its 118 x 45 image from
// the engine's arrays: the waveform (effect 1) or the spectrum with falling
// bars and peak dots (effects 2 to 6).
//
// Positions are worked out in twips, as the area's layout is written (W = 1770,
// H = 675, 15 twips a pixel), and every rounding is nearest() with halves to
// the even neighbour, in exact integer arithmetic. Pixels are written straight
// into the image; one that falls outside it is dropped before it is set.
#include <QColor>
#include <QImage>
#include <array>

namespace effects
{

// The bar and peak-dot heights in twips, by spectrum index. Shared by effects
// 2 to 6 and never reset, so a change of effect keeps the falling levels.
struct Levels {
    static constexpr int Count = 256;
    std::array<int, Count> BarLevel{};
    std::array<int, Count> PeakLevel{};
};

// The colours a frame is drawn with, as the colour scheme stores them.
struct Scheme {
    int ERed = 255;
    int EBlue = 0;
    int EVar = 65535; // red + 256 x green + 65536 x blue
};

class EffectFrame
{
  public:
    static constexpr int WidthTwips = 1770;
    static constexpr int HeightTwips = 675;
    static constexpr int TwipsPerPixel = 15;
    static constexpr int Width = WidthTwips / TwipsPerPixel;   // 118 pixels
    static constexpr int Height = HeightTwips / TwipsPerPixel; // 45 pixels
    static constexpr int Points = 256;                         // values in each engine array

    // The area's image: 118 x 45, 32-bit RGB.
    static QImage makeArea(const QColor &background);

    // num / den rounded to the nearest integer, halves to the even neighbour
    // (den > 0).
    static long long nearest(long long num, long long den);

    // An EVar value as its colour: the low byte is red, then green, then blue;
    // the bits above the low 24 are not part of the colour.
    static QColor colourOf(int EVar);

    // Effect 1: clears the area to the background, then draws the 127
    // segments through the even-indexed points of A and B in blue. Each
    // segment leaves its end pixel to the next, and the last point's own
    // pixel is not drawn.
    static void wave(QImage &area, const QColor &background, const int *A, const int *B);

    // Effects 2 to 6: clears the area to the background, updates the levels
    // of each column's spectrum index from S1 and S2, and draws the bars
    // (effects 2 to 5) and the peak dots. Another effect number only clears.
    static void spectrum(QImage &area, const QColor &background, int effect, const int *S1, const int *S2,
                         Levels &levels, const Scheme &scheme);

    // A straight line from one pixel to another, as the system's line drawing
    // does it: the first pixel is set and the last is not; where the line
    // passes exactly between two pixels the upper one (x-major) or the left
    // one (y-major) is taken.
    static void lineTo(QImage &area, int x0, int y0, int x1, int y1, QRgb colour);
};

} // namespace effects
