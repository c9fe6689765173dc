#pragma once
// What the tests of the widgets' own pictures (on the X server, on Wayland
// surfaces) share: a count of Qt's paints, and the ratio-1 image as Qt shows it
// at a whole device pixel ratio.
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>

namespace uitest
{

// Counts the Qt paint events a widget gets.
class Paints : public QObject
{
  public:
    explicit Paints(QWidget *w) { w->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};

// image with each pixel a block of ratio x ratio (nearest neighbour), as Qt
// shows a picture of the widget's size at that ratio.
inline QImage blocks(const QImage &image, int ratio)
{
    return image.convertToFormat(QImage::Format_RGB32)
        .scaled(image.size() * ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace uitest
