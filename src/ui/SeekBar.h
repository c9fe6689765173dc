#pragma once
// The seek bar: a pale cyan strip whose horizontal scale runs from 0 to the
// track's total seconds, with the play position drawn as one thick line. A
// press reports the pressed pixel and the bar's width; what it does is the
// player's.
#include <QWidget>

namespace ui
{

class SeekBar : public QWidget
{
    Q_OBJECT
  public:
    explicit SeekBar(QWidget *parent = nullptr);

    // The scale (total seconds) and the line: drawn at `position` when shown.
    void setLine(bool shown, double position, double scale);
    bool lineShown() const { return shown; }
    double linePosition() const { return position; }
    // The pixel column the line is drawn at (its centre).
    int lineX() const;

  signals:
    // A mouse press at x pixels of a bar `width` pixels wide.
    void pressed(Qt::MouseButton button, double x, double width);

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

  private:
    bool shown = false;
    double position = 0;
    double scale = 0;
};

} // namespace ui
