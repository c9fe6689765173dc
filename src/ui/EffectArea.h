#pragma once
// Picture4, the effect area: shows the effect panel's persistent image as it
// stands, painting only its own rectangle (it is opaque, so nothing behind it
// repaints). A left click (press and release on the area) reports clicked();
// the right button reports rightPressed() at once, where the pointer is.
#include <QWidget>

#include "ui/ServerPicture.h"

class QImage;

namespace ui
{

class EffectArea : public QWidget
{
    Q_OBJECT
  public:
    explicit EffectArea(QWidget *parent = nullptr);

    // The image to show; it must outlive the area. Null shows white.
    void setImage(const QImage *image);
    // Shows the image as it stands now: put into the window at once on X11,
    // else through an ordinary repaint.
    void showNow();

  signals:
    void clicked();
    void rightPressed(QPoint globalPosition);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    const QImage *shown = nullptr;
    ServerPicture server{this};
    bool leftDown = false;
};

} // namespace ui
