#include "ui/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures live in a static library: its resources must be registered
// by hand before the first use.
static void registerPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace ui
{

void Pictures::registerResources()
{
    static const bool done = [] {
        registerPictures();
        return true;
    }();
    (void)done;
}

QPixmap Pictures::pixmap(const QString &picture, const QSize &size, qreal devicePixelRatio)
{
    QPixmap pm(size * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    registerResources();
    QSvgRenderer svg(picture);
    QPainter p(&pm);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    return pm;
}

QIcon Pictures::programIcon()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(pixmap(ProgramIcon, QSize(side, side)));
    return icon;
}

} // namespace ui
