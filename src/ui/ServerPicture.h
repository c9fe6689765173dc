#pragma once
// A picture kept by the X server and shown in a widget's own native window by
// one copy on the server: what moves many times a second (the title strip's
// scroll) costs one small request a step instead of a repaint, an image upload
// and a flush. A picture that changes with each showing (an effect frame) is
// put into the window in one request instead. Used only on X11 at a device pixel ratio of 1 or 2, on a
// visual whose pixels are laid out as QImage::Format_RGB32's; anywhere else show() answers false and the
// widget paints itself as any other does. The widget's own paintEvent must draw the same pixels: exposes and
// the first show are still Qt's, only the steps in between come here. The steps never reach Qt's backing
// store, so an expose of the window repaints the widget instead of flushing what that store still holds.
// On Wayland the same calls go to a surface of the widget's own (SurfacePicture).
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <cstdint>
#include <memory>

class QWidget;
class QWindow;

namespace ui
{

class SurfacePicture;

class ServerPicture
{
  public:
    // True when the program runs on X11.
    static bool available();
    // On X11, gives the widget a window of its own for the server's copies
    // (before it is first shown); its parent and siblings stay drawn by Qt.
    static void prepareWidget(QWidget *widget);

    explicit ServerPicture(QWidget *widget);
    ~ServerPicture();
    ServerPicture(const ServerPicture &) = delete;
    ServerPicture &operator=(const ServerPicture &) = delete;

    // The picture to show from now on, in the window's own pixels (its device
    // pixel ratio the widget's); sent to the server on the next show.
    void setImage(const QImage &image);

    // Shows the picture with its left edge at x = left of the widget (in the
    // widget's coordinates), black beside it, over the widget's whole height.
    // False when it cannot (not on X11, the widget hidden or not yet shown,
    // another pixel layout, a ratio that is not whole).
    bool show(int left);

    // Puts an image (Format_RGB32, the widget's size) straight into the
    // window, for a picture that changes with each showing; at a ratio of 2
    // each of its pixels is a 2 x 2 block, as Qt's own painting of it draws
    // it. False as show().
    bool put(const QImage &image);

    // On Wayland, the widget's own surface stands over it: what the widget
    // paints must be shown (or put) here too, or it stays hidden.
    bool onSurface() const;

  private:
    bool prepare();
    void release();
    void upload();

    // The widget's device pixel ratio when it is whole, else 0.
    int wholeRatio() const;

    QWidget *owner;
    QImage picture;
    bool sent = false;
    bool checked = false;
    bool usable = false;
    void *connection = nullptr; // xcb_connection_t
    uint32_t window = 0;
    uint32_t pixmap = 0;
    uint32_t gc = 0;
    uint8_t depth = 0;
    QSize pixmapSize;
    QImage blocks; // put()'s image at the window's ratio, kept between frames
    std::unique_ptr<QObject> exposeWatch;
    QPointer<QWindow> watched;
    std::unique_ptr<SurfacePicture> surface; // on Wayland
};

} // namespace ui
