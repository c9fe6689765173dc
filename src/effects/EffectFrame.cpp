#include "EffectFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace effects
{

namespace
{

constexpr long long W = EffectFrame::WidthTwips;
constexpr long long H = EffectFrame::HeightTwips;
constexpr long long Step = EffectFrame::TwipsPerPixel;
// The lowest bar row and the peak dots stand 10 twips above the bottom edge.
constexpr long long Bottom = H - 10;
// A height past any the area can show; keeps the level arithmetic in range
// whatever the engine hands out.
constexpr long long LevelLimit = 1LL << 30;

const QRgb WaveBlue = qRgb(0, 0, 255);

// The image's pixels, written directly; a pixel off the image is dropped.
struct Pixels {
    explicit Pixels(QImage &image)
        : base(reinterpret_cast<QRgb *>(image.bits())), stride(image.bytesPerLine() / 4),
          width(image.width()), height(image.height())
    {
    }
    void set(long long x, long long y, QRgb colour) const
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            base[y * stride + x] = colour;
    }
    QRgb *base;
    long long stride, width, height;
};

long long floorDiv(long long num, long long den)
{
    long long q = num / den;
    if ((num % den != 0) && ((num < 0) != (den < 0)))
        --q;
    return q;
}

long long ceilDiv(long long num, long long den)
{
    return -floorDiv(-num, den);
}

// One bar row: its pixel row and its green component. The rows go up from
// yy = H - 10 in steps of one pixel (15 twips); the green falls linearly from
// the bottom to mid-height and stays 0 above.
struct BarRow {
    int row;
    int green;
};
constexpr int BarRows = int(Bottom / Step) + 1; // yy = 665, 650, ..., 5: the rows inside the area

const std::array<BarRow, BarRows> &barRows()
{
    static const std::array<BarRow, BarRows> rows = [] {
        std::array<BarRow, BarRows> r{};
        for (int j = 0; j < BarRows; ++j) {
            const long long yy = Bottom - Step * j;
            const long long t = EffectFrame::nearest(yy * 255, H);
            r[size_t(j)] = {int(EffectFrame::nearest(yy, Step)), int(std::max(0LL, 2 * t - 255))};
        }
        return r;
    }();
    return rows;
}

int bounded(int component)
{
    return std::clamp(component, 0, 255);
}

} // namespace

QImage EffectFrame::makeArea(const QColor &background)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

long long EffectFrame::nearest(long long num, long long den)
{
    const long long q = floorDiv(num, den);
    const long long twiceRest = 2 * (num - q * den); // 0 <= rest < den
    if (twiceRest < den)
        return q;
    if (twiceRest > den)
        return q + 1;
    return (q % 2 == 0) ? q : q + 1;
}

QColor EffectFrame::colourOf(int EVar)
{
    const auto v = std::uint32_t(EVar);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void EffectFrame::lineTo(QImage &area, int x0, int y0, int x1, int y1, QRgb colour)
{
    const Pixels px(area);
    const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long n = xMajor ? std::llabs(dx) : std::llabs(dy); // pixels set: the end one is not
    if (n == 0)
        return;
    // Only the steps whose major coordinate lies on the image are walked.
    const long long major0 = xMajor ? x0 : y0;
    const long long limit = (xMajor ? px.width : px.height) - 1;
    const long long dir = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const long long first = std::max(0LL, dir > 0 ? -major0 : major0 - limit);
    const long long last = std::min(n - 1, dir > 0 ? limit - major0 : major0);
    const long long minorDelta = xMajor ? dy : dx;
    for (long long i = first; i <= last; ++i) {
        // The minor offset minorDelta * i / n rounded to nearest, an exact half
        // going to the smaller coordinate (the upper or the left pixel).
        const long long minor = ceilDiv(2 * minorDelta * i - n, 2 * n);
        if (xMajor)
            px.set(x0 + dir * i, y0 + minor, colour);
        else
            px.set(x0 + minor, y0 + dir * i, colour);
    }
}

void EffectFrame::wave(QImage &area, const QColor &background, const int *A, const int *B)
{
    area.fill(background);
    constexpr int Count = Points / 2; // the even indexes 0, 2, ..., 254
    int xs[Count], ys[Count];
    for (int j = 0; j < Count; ++j) {
        const long long k = 2 * j;
        // v = nearest((A + B) / 2 + 100): 0 at the top edge, 200 at the bottom.
        const long long v = nearest((long long)A[k] + B[k] + 200, 2);
        xs[j] = int(nearest(W * k, 256 * Step));
        ys[j] = int(std::clamp(nearest(H * v, 200 * Step), -LevelLimit, LevelLimit));
    }
    for (int j = 1; j < Count; ++j)
        lineTo(area, xs[j - 1], ys[j - 1], xs[j], ys[j], WaveBlue);
}

void EffectFrame::spectrum(QImage &area, const QColor &background, int effect, const int *S1, const int *S2,
                           Levels &levels, const Scheme &scheme)
{
    area.fill(background);
    int s = 0, last = 0; // the column step and the last column
    switch (effect) {
    case 2:
        s = 1, last = 255;
        break;
    case 3:
        s = 2, last = 127;
        break;
    case 4:
        s = 3, last = 85;
        break;
    case 5:
    case 6:
        s = 4, last = 63;
        break;
    default:
        return;
    }
    const bool bars = effect <= 5;
    const bool wide = effect >= 3; // two-pixel columns
    const int red = bounded(scheme.ERed), blue = bounded(scheme.EBlue);
    const QRgb dot = colourOf(scheme.EVar).rgb();
    const Pixels px(area);
    const auto &rows = barRows();
    std::array<QRgb, BarRows> barColour;
    for (int j = 0; j < BarRows; ++j)
        barColour[size_t(j)] = qRgb(red, rows[size_t(j)].green, blue);

    for (int x = 0; x <= last; x += s) {
        const int k = s * x;
        const long long v = std::max(S1[k], S2[k]);
        const long long h = std::clamp(nearest(H * (v - 40), 70), -LevelLimit, LevelLimit);

        int &barLevel = levels.BarLevel[size_t(k)];
        if (barLevel < h) {
            barLevel = int(h);
        } else {
            barLevel -= 100;
            if (barLevel < 0)
                barLevel = 0;
            if (barLevel < h)
                barLevel = int(h);
        }
        const int bar = barLevel;
        int &peakLevel = levels.PeakLevel[size_t(k)];
        if (peakLevel < bar) {
            peakLevel = bar;
        } else {
            peakLevel -= 30;
            if (peakLevel < 0)
                peakLevel = 0;
            if (peakLevel < bar)
                peakLevel = bar;
        }
        const long long pkTop = H - peakLevel - 10;
        if (x >= px.width)
            continue; // computed, never seen

        if (bars) {
            // Rows from the bottom up while yy >= barTop; above the top edge
            // nothing is seen, so the loop ends there.
            const long long barTop = H - bar - 10;
            for (int j = 0; j < BarRows && Bottom - Step * j >= barTop; ++j) {
                px.set(x, rows[size_t(j)].row, barColour[size_t(j)]);
                if (wide)
                    px.set(x + 1, rows[size_t(j)].row, barColour[size_t(j)]);
            }
        }
        const long long dotRow = nearest(pkTop, Step);
        px.set(x, dotRow, dot);
        if (wide)
            px.set(x + 1, dotRow, dot);
    }
}

} // namespace effects
