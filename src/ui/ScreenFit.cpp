/*
 * Tests a window's place against the screens' available areas and moves it only when too little of
 * its top strip shows on any one of them.
 */
#include "ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace ui
{

QPoint ScreenFit::fitted(QPoint place, QSize size, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return place;
    // A window of 800 x 600 at (1900, 0) on a 1920 x 1080 screen shows 20 columns of this strip,
    // fewer than 64, so it moves to x = 1920 - 800 = 1120.
    const QRect top(place, QSize(size.width(), std::min(size.height(), ReachHeight)));
    for (const QRect &screen : screens) {
        const QRect seen = screen.intersected(top);
        if (seen.width() >= std::min(size.width(), ReachWidth) && seen.height() >= top.height())
            return place;
    }
    // Onto the screen nearest to the place, wholly inside it where it fits.
    const auto distance = [&place](const QRect &r) {
        const int dx = std::max({r.left() - place.x(), 0, place.x() - r.right()});
        const int dy = std::max({r.top() - place.y(), 0, place.y() - r.bottom()});
        return qint64(dx) * dx + qint64(dy) * dy;
    };
    // A place inside a screen has distance 0; on a tie the earlier screen wins, which favours the
    // primary one.
    const QRect screen =
        *std::min_element(screens.begin(), screens.end(),
                          [&](const QRect &a, const QRect &b) { return distance(a) < distance(b); });
    // The inner max keeps the bounds in order for a window wider than the screen, which then
    // starts at the left edge.
    const int x =
        std::clamp(place.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    const int y =
        std::clamp(place.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

QPoint ScreenFit::fitted(QPoint place, QSize size)
{
    QList<QRect> areas;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen *s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas.append(s->availableGeometry());
    return fitted(place, size, areas);
}

} // namespace ui
