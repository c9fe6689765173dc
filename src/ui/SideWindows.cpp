#include "ui/SideWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ui
{

namespace
{

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

bool fits(const QRect &frame, const QRect &room)
{
    return room.contains(frame);
}

} // namespace

QPoint SideWindows::beside(const QRect &main, QSize size, const QRect &room)
{
    const QRect right(QPoint(main.right() + 1, main.top()), size);
    const QRect below(QPoint(main.left(), main.bottom() + 1), size);
    const QRect left(QPoint(main.left() - size.width(), main.top()), size);
    for (const QRect &r : {right, below, left})
        if (fits(r, room))
            return r.topLeft();
    // Nowhere beside it: on the right, pushed into the area (covering as
    // little of the main window as the screen allows).
    QPoint p = right.topLeft();
    p.setX(qMax(room.left(), qMin(p.x(), room.right() + 1 - size.width())));
    p.setY(qMax(room.top(), qMin(p.y(), room.bottom() + 1 - size.height())));
    return p;
}

QPoint SideWindows::besideParent(const QWidget &window)
{
    const QWidget *parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (!parent)
        return window.pos();
    const QRect main = parent->frameGeometry();
    // The frame around the window is the one the desktop puts around the main
    // window (same window manager, same theme) until it has one of its own.
    const QSize frame = window.isVisible() ? window.frameGeometry().size()
                                           : window.size() + (main.size() - parent->size());
    const QScreen *screen = parent->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(main.topLeft(), main.size() * 4);
    return beside(main, frame, room);
}

void SideWindows::showNormal(QWidget &window)
{
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
}

void SideWindows::keepOffTaskbar(QWidget &window)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> wanted{atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                           atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE)
        return;
    // Before the mapping the window's own property is what the window manager
    // reads; the states already there (Qt's own) are kept.
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
        const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(r));
        atoms.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    for (xcb_atom_t a : wanted)
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end())
            atoms.push_back(a);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
    xcb_flush(c);
}

} // namespace ui
