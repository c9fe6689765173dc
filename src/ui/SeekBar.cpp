/*
 * Keeps the line's state from setLine() and turns it into a pixel column at each painting, so a
 * resized bar needs no new call.
 */
#include "ui/SeekBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace ui
{

SeekBar::SeekBar(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 255, 255));
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
}

void SeekBar::setLine(bool show, double pos, double sc)
{
    // Equal values cause no repaint, which keeps frequent position updates cheap.
    if (show == shown && pos == position && sc == scale)
        return;
    shown = show;
    position = pos;
    scale = sc;
    update();
}

int SeekBar::lineX() const
{
    // Without a total there is nothing to divide by.
    if (scale <= 0)
        return 0;
    // Position 30 on a scale of 120 in a bar 400 pixels wide gives column 100.
    return int(std::lround(position * width() / scale));
}

void SeekBar::paintEvent(QPaintEvent *)
{
    if (!shown)
        return; // cleared: only the background
    QPainter p(this);
    p.setPen(QPen(QColor(128, 128, 255), 5, Qt::SolidLine, Qt::FlatCap));
    const int x = lineX();
    p.drawLine(x, 0, x, height());
}

void SeekBar::mousePressEvent(QMouseEvent *event)
{
    emit pressed(event->button(), event->position().x(), width());
}

} // namespace ui
