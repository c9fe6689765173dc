#pragma once
// What the program's side windows (the four sub-windows and the conversion
// progress window) share on the desktop: they belong to the main window (on
// top of it, out of the taskbar, no minimize or maximize box), they open
// beside it rather than over its controls, and they are never shown
// minimized, because a window manager that minimizes a window together with
// the one it belongs to would take the main window down with them.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui
{

class SideWindows
{
  public:
    // The frame place of a side window whose frame has `size`, beside the main
    // window's frame `main` within the screen area `room`: on its right, else
    // below it, else on its left, each where the whole frame fits and covers
    // none of the `taken` frames (other windows of the program), first at the
    // main window's edge, then after the windows already there; where nothing
    // is free, the first place that fits the screen; else on the right,
    // moved into the area as far as it goes.
    static QPoint beside(const QRect &main, QSize size, const QRect &room, const QList<QRect> &taken = {});
    // The same for `window` beside its parent, on the parent's screen, beside
    // the parent's other windows on the screen; the frame of a window not
    // shown yet is taken to be the one the desktop put around the parent.
    static QPoint besideParent(const QWidget &window);
    // Moves `window` (not shown yet) beside its parent; once it is on the
    // screen, where both frames are known (a window manager may tell the main
    // window's frame only after mapping it), it moves again if it must.
    static void moveBesideParent(QWidget &window);

    // True when `window` is minimized as the X server has it now (WM_STATE
    // Iconic), or as Qt has it elsewhere: a window manager that minimizes a
    // window with the one it belongs to may tell Qt about them in any order.
    static bool minimizedNow(QWidget &window);
    // Shows `window` in its normal state: a minimized state left over from an
    // earlier showing (Qt keeps it across a hide) would map it minimized.
    static void showNormal(QWidget &window);
    // On X11 desktops: keeps `window` out of the taskbar and the pager, and
    // names it a tool bar of the main window first (then a utility window):
    // window managers that offer minimize on a utility window (openbox) offer
    // it on no tool bar, and those that go by the Motif hints (IceWM) draw the
    // same close box on both. Called before each mapping, as a window manager
    // forgets the state when the window is hidden.
    static void setDesktopHints(QWidget &window);
};

} // namespace ui
