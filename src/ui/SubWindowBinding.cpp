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
        if (changed != which)
            return;
        const QPoint stored(int(places.left(which) / Twips::PerPixel),
                            int(places.top(which) / Twips::PerPixel));
        const QPoint target = ScreenFit::fitted(stored, window.frameGeometry().size());
        if (window.pos() != target)
            window.move(target);
    });
    connect(&window, &SubWindow::moved, this, [this](QPoint at) {
        places.setPlace(which, {Twips::fromPixels(at.x()), Twips::fromPixels(at.y())});
    });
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
