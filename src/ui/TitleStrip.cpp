#include "ui/TitleStrip.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace ui
{

TitleStrip::TitleStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture7"));
    // Every pixel of the band is painted here: nothing beneath is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ServerPicture::prepareWidget(this);
}

void TitleStrip::setLabels(StripLabel *t, StripLabel *a)
{
    title = t;
    artist = a;
    refresh();
}

void TitleStrip::setPlace(int newLeft, int newWidth)
{
    // A new width, or a scale that changed under the strip (a screen set to
    // another scale, the window moved to another screen): drawn again, so the
    // text stays at full resolution and the steps stay the server's.
    if (newWidth != width || drawnForAnotherRatio()) {
        left = newLeft;
        width = newWidth;
        refresh();
        return;
    }
    if (newLeft == left)
        return;
    left = newLeft;
    emit moved();
    if (!server.show(left))
        repaint();
}

bool TitleStrip::drawnForAnotherRatio() const
{
    return !picture.isNull() && picture.devicePixelRatio() != devicePixelRatioF();
}

void TitleStrip::refresh()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size(std::max(0, width), height());
    picture = QImage(size * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::black);
    if (!picture.isNull()) {
        QPainter p(&picture);
        for (const StripLabel *l : {title, artist})
            if (l && !l->isHidden())
                drawLabel(p, l);
    }
    server.setImage(picture);
    update();
}

// As a plain-text label draws itself: its text in its font and colour, left
// and vertically centred in its own rectangle, clipped to it.
void TitleStrip::drawLabel(QPainter &p, const StripLabel *l)
{
    const QRect r = l->geometry();
    p.save();
    p.setClipRect(r);
    p.setFont(l->font());
    l->style()->drawItemText(&p, r, int(l->alignment()), l->palette(), l->isEnabled(), l->text(),
                             l->foregroundRole());
    p.restore();
}

void TitleStrip::paintEvent(QPaintEvent *event)
{
    if (drawnForAnotherRatio())
        refresh();
    QPainter p(this);
    // The image where it is, black beside it.
    const QRect shown = QRect(QPoint(left, 0), QSize(width, height())) & event->rect();
    for (const QRect &r : QRegion(event->rect()).subtracted(shown))
        p.fillRect(r, Qt::black);
    if (!shown.isEmpty()) {
        const qreal ratio = picture.devicePixelRatio();
        const QRectF from = shown.translated(-left, 0);
        p.drawImage(QRectF(shown), picture, QRectF(from.topLeft() * ratio, from.size() * ratio));
    }
    // While the strip's own surface stands over it, it shows the same; a
    // refusal takes the surface down, and Qt paints all of the strip.
    if (server.onSurface() && !server.show(left))
        update();
}

} // namespace ui
