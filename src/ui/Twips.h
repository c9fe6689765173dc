#pragma once
// The windows are laid out in twips, as the player's layout is written down:
// 15 twips a pixel (96 dots per inch). Every place and size goes through here
// so that a control lands on the pixel the layout names.
#include <QRect>
#include <QSize>

namespace ui
{

class Twips
{
  public:
    static constexpr int PerPixel = 15;
    static constexpr int px(int twips) { return twips / PerPixel; }
    static QRect rect(int left, int top, int width, int height)
    {
        return QRect(px(left), px(top), px(width), px(height));
    }
    static QSize size(int width, int height) { return QSize(px(width), px(height)); }
    static constexpr double fromPixels(int pixels) { return double(pixels) * PerPixel; }
};

} // namespace ui
