#pragma once
// A stored window place is kept where the user can reach the window: a place
// that lies off every screen (saved on a larger or a second monitor that is
// gone) is moved onto the nearest screen. A place that shows a good part of
// the window on some screen is left exactly as stored.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui
{

class ScreenFit
{
  public:
    // The part of a window that must be on a screen for the user to reach it:
    // enough of its top edge (title bar, menu bar) to take hold of.
    static constexpr int ReachWidth = 64;
    static constexpr int ReachHeight = 24;

    // Where a window of `size` asked to sit at `place` is put, among the
    // screens' available areas (the primary one first).
    static QPoint fitted(QPoint place, QSize size, const QList<QRect> &screens);
    // The same among the desktop's screens now.
    static QPoint fitted(QPoint place, QSize size);
};

} // namespace ui
