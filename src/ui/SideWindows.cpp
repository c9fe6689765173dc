#include "ui/SideWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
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

// The helpers below carry no meta-object of their own (a cast by type would
// take one for the other): each is known by its name among the window's children.
bool hasHelper(const QWindow &window, const char *name)
{
    return window.findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly) != nullptr;
}

// Once the window is mapped the window manager owns its state: the state is
// asked of it (a client message to the root), as a window manager may have
// read the window's property before the program wrote it, or dropped it at a
// hide. Each exposure asks again; asking for a state already set changes
// nothing.
class AskOnExpose : public QObject
{
  public:
    static constexpr const char *Name = "lirandel-ask-skip-taskbar";
    explicit AskOnExpose(QWindow *window) : QObject(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window->isExposed())
            askSkipTaskbar(xcb_window_t(window->winId()));
        return QObject::eventFilter(watched, event);
    }

  private:
    static void askSkipTaskbar(xcb_window_t id)
    {
        xcb_connection_t *c = x11Connection();
        if (!c)
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = atom(c, "_NET_WM_STATE");
        message.data.data32[0] = 1; // _NET_WM_STATE_ADD
        message.data.data32[1] = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
        message.data.data32[2] = atom(c, "_NET_WM_STATE_SKIP_PAGER");
        message.data.data32[3] = 1; // from an application
        if (!screen || message.type == XCB_ATOM_NONE)
            return;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(c);
    }
};

// The second look of moveBesideParent, at the window's first exposure.
class PlaceOnExpose : public QObject
{
  public:
    static constexpr const char *Name = "lirandel-place-beside";
    PlaceOnExpose(QWidget &w, QWindow *handle) : QObject(handle), widget(w)
    {
        setObjectName(QLatin1String(Name));
        handle->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            deleteLater();
            if (const QPoint target = SideWindows::besideParent(widget); target != widget.pos())
                widget.move(target);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget &widget;
};

bool covers(const QRect &frame, const QList<QRect> &taken)
{
    return std::any_of(taken.begin(), taken.end(), [&frame](const QRect &t) { return t.intersects(frame); });
}

} // namespace

QPoint SideWindows::beside(const QRect &main, QSize size, const QRect &room, const QList<QRect> &taken)
{
    // Right of the main window, below it, left of it: at its edge first, then
    // down the column (across the row) after each window already there.
    QList<QRect> places{QRect(QPoint(main.right() + 1, main.top()), size),
                        QRect(QPoint(main.left(), main.bottom() + 1), size),
                        QRect(QPoint(main.left() - size.width(), main.top()), size)};
    for (const QRect &t : taken) {
        places << QRect(QPoint(main.right() + 1, t.bottom() + 1), size)
               << QRect(QPoint(t.right() + 1, main.bottom() + 1), size)
               << QRect(QPoint(main.left() - size.width(), t.bottom() + 1), size);
    }
    QList<QRect> inside;
    for (const QRect &r : places)
        if (room.contains(r) && !r.intersects(main))
            inside << r;
    for (const QRect &r : inside)
        if (!covers(r, taken))
            return r.topLeft();
    if (!inside.isEmpty())
        return inside.first().topLeft();
    // Nowhere beside it: on the right, pushed into the area (covering as
    // little of the main window as the screen allows).
    QPoint p = places.first().topLeft();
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
    const QMargins margins(parent->geometry().left() - main.left(), parent->geometry().top() - main.top(),
                           main.right() - parent->geometry().right(),
                           main.bottom() - parent->geometry().bottom());
    const auto frameOf = [&margins](const QWidget &w) {
        const QRect f = w.frameGeometry();
        return f == w.geometry() ? w.geometry().marginsAdded(margins) : f;
    };
    const QSize frame = frameOf(window).size();
    QList<QRect> taken;
    for (const QWidget *other : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (other != &window && other->isWindow() && other->isVisible() && !other->isMinimized())
            taken << frameOf(*other);
    const QScreen *screen = parent->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(main.topLeft(), main.size() * 4);
    return beside(main, frame, room, taken);
}

void SideWindows::moveBesideParent(QWidget &window)
{
    window.move(besideParent(window));
    window.winId();
    if (QWindow *handle = window.windowHandle(); handle && !hasHelper(*handle, PlaceOnExpose::Name))
        new PlaceOnExpose(window, handle);
}

bool SideWindows::minimizedNow(QWidget &window)
{
    xcb_connection_t *c = x11Connection();
    if (!c || !window.isVisible())
        return window.isMinimized();
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window.winId()), wmState, wmState, 0, 2), nullptr);
    bool iconic = window.isMinimized();
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        iconic = *static_cast<const uint32_t *>(xcb_get_property_value(r)) == 3; // IconicState
    std::free(r);
    return iconic;
}

void SideWindows::showNormal(QWidget &window)
{
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
}

void SideWindows::setDesktopHints(QWidget &window)
{
    xcb_connection_t *c = x11Connection();
    if (!c)
        return;
    const auto id = xcb_window_t(window.winId());
    if (QWindow *handle = window.windowHandle(); handle && !hasHelper(*handle, AskOnExpose::Name))
        new AskOnExpose(handle);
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
    const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
    const std::array<xcb_atom_t, 2> types{atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                          atom(c, "_NET_WM_WINDOW_TYPE_UTILITY")};
    if (type != XCB_ATOM_NONE && types[0] != XCB_ATOM_NONE && types[1] != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, uint32_t(types.size()),
                            types.data());
    xcb_flush(c);
}

} // namespace ui
