#pragma once
// On Wayland, the counterpart of the X server's copies (ServerPicture): the
// widget's picture lives in a surface of its own, a sub-surface of its
// window's, so a scroll step or an effect frame commits that small surface
// alone instead of repainting and committing the whole window (which on
// Wayland also brings a buffer release and a frame callback back to the
// program at each step).
// - The title strip's picture is sent once, with black on each side, and a
//   step only moves the crop the compositor shows of it (a viewport): no
//   pixels, no new buffer, nothing answered.
// - An effect frame is copied into a buffer of shared memory and committed.
// The surface takes no input: clicks fall through to the window's own surface
// beneath, where the widget takes them as any other. Qt's paint of the widget
// lies under the surface: while the surface is up (mapped()), the widget's
// paintEvent shows what it painted here too (a new text, an expose), and a
// call that answers false takes the surface down, so Qt's paint shows. Used
// at whole device pixel ratios only; anywhere else show() and put() answer
// false and the widget paints itself.
#include <QImage>
#include <memory>

class QWidget;

namespace ui
{

class SurfacePicture
{
  public:
    // True when the program runs on Wayland and the compositor offers
    // sub-surfaces, viewports and shared-memory buffers.
    static bool available();
    // Waits until the compositor has handled every request sent so far (a
    // round trip). False when there is no connection to wait on.
    static bool settle();

    explicit SurfacePicture(QWidget *widget);
    ~SurfacePicture();
    SurfacePicture(const SurfacePicture &) = delete;
    SurfacePicture &operator=(const SurfacePicture &) = delete;

    // As ServerPicture's.
    void setImage(const QImage &image);
    bool show(int left);
    bool put(const QImage &image);

    // The widget's surface is on screen now (what the steps draw is shown).
    bool mapped() const;

  private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace ui
