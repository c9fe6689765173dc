#pragma once
// The title strip Picture7: the band of the information panel where the title
// (Label16) and the artist (Label14) scroll by. The two labels hold the texts,
// fonts and colours and keep the places the display record gives them; the
// strip draws them once into an image and shows that image at the strip's
// left edge, so a scroll step (one pixel every 18 ms) needs no text layout and
// moves no widget. On X11 the image is kept by the X server and a step is one
// copy there (ServerPicture); elsewhere a step repaints this band at once. The
// pixels are the ones the labels themselves would draw on a black strip.
#include <QImage>
#include <QWidget>

#include "ui/ClickLabel.h"
#include "ui/ServerPicture.h"

namespace ui
{

// A label of the strip: it never paints itself; the strip paints its text.
class StripLabel : public ClickLabel
{
    Q_OBJECT
  public:
    explicit StripLabel(QWidget *parent) : ClickLabel(parent) { setUpdatesEnabled(false); }

  protected:
    void paintEvent(QPaintEvent *) override {}
};

class TitleStrip : public QWidget
{
    Q_OBJECT
  public:
    explicit TitleStrip(QWidget *parent = nullptr);

    // The title and artist labels, children of the strip. Set once.
    void setLabels(StripLabel *title, StripLabel *artist);

    // The strip's left edge inside the panel and its width (pixels), as the
    // display record has them: a new left edge only moves the image.
    void setPlace(int left, int width);
    int stripLeft() const { return left; }
    int stripWidth() const { return width; }
    // Draws the labels into the image again: after a text, a label's place,
    // size or visibility, or the strip's width changed.
    void refresh();
    const QImage &image() const { return picture; }

  signals:
    // The image moved (a scroll step): its repaint is on its way.
    void moved();

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    void drawLabel(QPainter &p, const StripLabel *l);
    bool drawnForAnotherRatio() const;

    StripLabel *title = nullptr;
    StripLabel *artist = nullptr;
    int left = 0;
    int width = 0;
    QImage picture;
    ServerPicture server{this};
};

} // namespace ui
