#include "ui/EffectArea.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace ui
{

EffectArea::EffectArea(QWidget *parent) : QWidget(parent)
{
    // Every pixel is the image's: no background to fill, nothing behind to paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    ServerPicture::prepareWidget(this);
}

void EffectArea::showNow()
{
    if (!shown || !server.put(*shown))
        update();
}

void EffectArea::setImage(const QImage *image)
{
    shown = image;
    update();
}

void EffectArea::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    if (shown)
        p.drawImage(event->rect(), *shown, event->rect());
    else
        p.fillRect(event->rect(), Qt::white);
    // While the area's own surface stands over it, what was painted goes
    // there too; a refusal takes the surface down, and Qt paints all of it.
    if (server.onSurface() && !server.put(shown ? *shown : QImage()))
        update();
}

void EffectArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        leftDown = true;
    else if (event->button() == Qt::RightButton)
        emit rightPressed(event->globalPosition().toPoint());
}

void EffectArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !leftDown)
        return;
    // Cleared before the inside test, so a press released outside leaves nothing behind for a
    // later release.
    leftDown = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace ui
