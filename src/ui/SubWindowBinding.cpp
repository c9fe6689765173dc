#include "ui/SubWindowBinding.h"

#include "ui/ScreenFit.h"
#include "ui/SideWindows.h"
#include "ui/SubWindow.h"
#include "ui/Twips.h"

namespace ui
{

using settings::WindowPlaces;

SubWindowBinding::SubWindowBinding(SubWindow &w, WindowPlaces &p, WindowPlaces::Window id, QObject *parent)
    : QObject(parent), window(w), places(p), which(id)
{
    connect(&window, &SubWindow::closedByUser, this, [this] { places.setOpenFlag(which, 0); });
    connect(&places, &WindowPlaces::placeChanged, this, [this](WindowPlaces::Window changed) {
        // Its own reported moves are not echoed back: while the window manager
        // frames the window (again, at each showing), the place Qt reports can
        // for a moment be a border's width off, and moving the window there
        // would make that place real (IceWM, on a busy machine).
        if (changed == which && !reporting && window.pos() != storedPlace())
            window.move(storedPlace());
    });
    connect(&window, &SubWindow::moved, this, [this](QPoint at) {
        reporting = true;
        places.setPlace(which, {Twips::fromPixels(at.x()), Twips::fromPixels(at.y())});
        reporting = false;
    });
}

QPoint SubWindowBinding::storedPlace() const
{
    const QPoint stored(int(places.left(which) / Twips::PerPixel), int(places.top(which) / Twips::PerPixel));
    return ScreenFit::fitted(stored, window.frameGeometry().size());
}

void SubWindowBinding::open()
{
    places.setOpenFlag(which, 1);
    // With no place of its own it opens beside the main window, never over
    // its controls; the move is stored as its place like any other.
    if (!places.isPlaced(which) && !window.isVisible())
        SideWindows::moveBesideParent(window);
    SideWindows::showNormal(window);
    window.raise();
}

} // namespace ui
