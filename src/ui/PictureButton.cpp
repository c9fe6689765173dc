/*
 * Paints a button in layers: the shared face, a hover sheen, the glyph or caption, then the focus
 * ring. Clicks, keys and the checked state come from QAbstractButton; the enter and leave handlers
 * only keep the hover flag that paintEvent reads.
 */
#include "ui/PictureButton.h"

#include <QPainter>
#include <QSvgRenderer>

#include "ui/Pictures.h"

namespace ui
{

namespace
{
// Both renderers load on the first call, so the resources must be registered by then; the
// constructor sees to that.
QSvgRenderer &face(bool down)
{
    static QSvgRenderer up(QStringLiteral(":/pictures/button.svg"));
    static QSvgRenderer pressed(QStringLiteral(":/pictures/button-down.svg"));
    return down ? pressed : up;
}
} // namespace

PictureButton::PictureButton(const QString &picture, QWidget *parent) : QAbstractButton(parent)
{
    Pictures::registerResources();
    if (!picture.isEmpty())
        glyph = new QSvgRenderer(picture, this);
    // Tab can reach the button, but a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QSize PictureButton::sizeHint() const
{
    return QSize(33, 33);
}

void PictureButton::enterEvent(QEnterEvent *event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent *event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A checked button keeps looking pressed after the mouse is released.
    const bool down = isDown() || isChecked();
    const QRectF r = rect();
    face(down).render(&p, r);
    if (hovered && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    }
    // The picture sits in a square in the middle, nudged when pressed.
    const qreal side = qMin(r.width(), r.height()) * 0.62;
    // On a 33-pixel button the side is 20.46; pressing moves the centre from (16.5, 16.5) to (17,
    // 17.5).
    QRectF inner(0, 0, side, side);
    inner.moveCenter(r.center() + (down ? QPointF(0.5, 1) : QPointF(0, 0)));
    if (!isEnabled())
        p.setOpacity(0.4);
    if (glyph) {
        glyph->render(&p, inner);
    } else {
        QFont f = font();
        // A height of 33 gives 19 pixels; a height of 12 would give 7 and is raised to 9.
        f.setPixelSize(qMax(9, int(r.height() * 0.6)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(190, 235, 255));
        p.drawText(r.translated(down ? QPointF(0.5, 1) : QPointF(0, 0)), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
        // Undoes the dimming above.
        p.setOpacity(1);
        p.setPen(QPen(QColor(120, 200, 255, 160), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
    }
}

} // namespace ui
