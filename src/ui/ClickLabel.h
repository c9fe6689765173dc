#pragma once
// A label that reports clicks, double-clicks and the pointer passing over it
// (the time labels, the indicators, the Song List's path strip).
#include <QLabel>

namespace ui
{

class ClickLabel : public QLabel
{
    Q_OBJECT
  public:
    using QLabel::QLabel;

  signals:
    void clicked();
    void doubleClicked();
    void hovered();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace ui
