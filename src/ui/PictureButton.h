#pragma once
// A button of the player's face: the shared button face with one picture (or
// a short caption) on it. All buttons draw the same face so the row reads as
// one piece; the picture tells what the button does.
#include <QAbstractButton>
#include <QString>

class QSvgRenderer;

namespace ui
{

class PictureButton : public QAbstractButton
{
    Q_OBJECT
  public:
    // picture: a resource path of an SVG glyph; empty to draw text() instead.
    explicit PictureButton(const QString &picture, QWidget *parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

  private:
    QSvgRenderer *glyph = nullptr;
    bool hovered = false;
};

} // namespace ui
