#include "ui/ServerPicture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <QtEndian>
#include <xcb/xcb.h>

#include "ui/SurfacePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ui
{

namespace
{

xcb_connection_t *x11Connection()
{
    auto *app = qGuiApp;
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window's visual lays its pixels out as Format_RGB32 does in memory:
// 32 bits a pixel, red, green and blue in the usual masks, the server's byte
// order the program's own.
bool sameLayout(xcb_connection_t *c, xcb_window_t window, uint8_t *depth)
{
    // This call and the next wait for the server's answer, which is null when the request failed.
    // The replies are the caller's to free, and free() takes null as well.
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    bool ok = false;
    if (geometry && attributes && (geometry->depth == 24 || geometry->depth == 32)) {
        const xcb_setup_t *setup = xcb_get_setup(c);
        const bool littleServer = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        const bool orderOk = littleServer == (Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        bool formatOk = false;
        // Depth does not settle the storage: pixels of depth 24 may be kept in 24 or 32 bits, so
        // the server's format list is searched.
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == geometry->depth)
                formatOk = f.data->bits_per_pixel == 32;
        bool visualOk = false;
        for (auto s = xcb_setup_roots_iterator(setup); s.rem && !visualOk; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem && !visualOk; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes->visual) {
                        visualOk = v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                                   v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                                   v.data->blue_mask == 0xff;
                        break;
                    }
        ok = orderOk && formatOk && visualOk;
        *depth = geometry->depth;
    }
    std::free(geometry);
    std::free(attributes);
    return ok;
}

// The rows of image, in bands that each fit one request.
void putRows(xcb_connection_t *c, uint32_t drawable, uint32_t gc, uint8_t depth, const QImage &image)
{
    const qsizetype line = image.bytesPerLine();
    // The limit is counted in units of four bytes, and 64 bytes are set aside for the request's
    // header. With 65535 units, 262076 bytes remain, so an image 500 pixels wide, at 2000 bytes a
    // row, goes in bands of 131 rows.
    const qsizetype room = qsizetype(xcb_get_maximum_request_length(c)) * 4 - 64;
    const int rows = int(std::max<qsizetype>(1, room / line));
    for (int y = 0; y < image.height(); y += rows) {
        const int n = std::min(rows, image.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, uint16_t(image.width()), uint16_t(n), 0,
                      int16_t(y), 0, depth, uint32_t(n * line), image.constScanLine(y));
    }
}

// Qt answers an expose of a widget's native window by flushing what its backing
// store holds for the widget, without painting it again. What the server drew
// never reaches that store, so the flush would bring back an older picture (the
// area's first white, an earlier place of the strip) and leave it there until
// the next step, or for good while the picture stands still. The widget is
// marked for painting first: the flush that follows paints it as it stands.
class ExposeWatch : public QObject
{
  public:
    explicit ExposeWatch(QWidget *widget) : widget(widget) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Expose)
            widget->update();
        return false;
    }

  private:
    QWidget *widget;
};

// image with each pixel made an n x n block, into out (kept from the last
// frame, so a frame allocates nothing).
void scaleBlocks(const QImage &image, int n, QImage &out)
{
    const QSize size = image.size() * n;
    if (out.size() != size || out.format() != QImage::Format_RGB32)
        out = QImage(size, QImage::Format_RGB32);
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *to = reinterpret_cast<QRgb *>(out.scanLine(y * n));
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < n; ++k)
                *to++ = from[x];
        for (int k = 1; k < n; ++k)
            std::memcpy(out.scanLine(y * n + k), out.constScanLine(y * n),
                        size_t(size.width()) * sizeof(QRgb));
    }
}

} // namespace

bool ServerPicture::available()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && x11Connection();
}

void ServerPicture::prepareWidget(QWidget *widget)
{
    if (!available())
        return;
    // This applies to the whole application and has to be set first, or making the widget native
    // would make its siblings native too.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    widget->setAttribute(Qt::WA_NativeWindow);
    widget->setAttribute(Qt::WA_DontCreateNativeAncestors);
}

ServerPicture::ServerPicture(QWidget *widget) : owner(widget)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        surface = std::make_unique<SurfacePicture>(widget);
}

ServerPicture::~ServerPicture()
{
    release();
}

void ServerPicture::release()
{
    auto *c = static_cast<xcb_connection_t *>(connection);
    // Without the application the connection is gone, and what it held with it.
    if (c && c == x11Connection()) {
        if (pixmap)
            xcb_free_pixmap(c, pixmap);
        if (gc)
            xcb_free_gc(c, gc);
        xcb_flush(c);
    }
    pixmap = gc = window = 0;
    pixmapSize = QSize();
    connection = nullptr;
    checked = usable = sent = false;
}

bool ServerPicture::onSurface() const
{
    return surface && surface->mapped();
}

void ServerPicture::setImage(const QImage &image)
{
    if (surface)
        surface->setImage(image);
    picture = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    sent = false;
}

int ServerPicture::wholeRatio() const
{
    // Qt rounds a native window's edges to whole pixels at any other ratio: the
    // window would not be the widget's size times the ratio.
    const qreal ratio = owner->devicePixelRatioF();
    const qreal whole = std::round(ratio);
    return whole >= 1 && whole <= 8 && ratio == whole ? int(whole) : 0;
}

bool ServerPicture::prepare()
{
    if (!owner->isVisible() || owner->window()->isMinimized() || !wholeRatio())
        return false;
    QWindow *handle = owner->windowHandle();
    const auto id = uint32_t(owner->internalWinId());
    if (!handle || !handle->isExposed() || !id)
        return false;
    xcb_connection_t *c = x11Connection();
    if (id != window || c != connection) {
        // A new native window (or the first): its layout is asked once.
        release();
        connection = c;
        window = id;
    }
    if (!checked) {
        checked = true;
        usable = c && sameLayout(c, window, &depth);
        if (usable) {
            gc = xcb_generate_id(c);
            // Foreground 0 is black on a true-colour visual; a copy that hits
            // a covered part raises no exposure events (Qt repaints those).
            const uint32_t values[] = {0, 0};
            xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
        }
    }
    if (usable && watched != handle) {
        if (!exposeWatch)
            exposeWatch = std::make_unique<ExposeWatch>(owner);
        if (watched)
            watched->removeEventFilter(exposeWatch.get());
        handle->installEventFilter(exposeWatch.get());
        watched = handle;
    }
    return usable;
}

void ServerPicture::upload()
{
    auto *c = static_cast<xcb_connection_t *>(connection);
    if (picture.isNull())
        return;
    // A new picture of the same size reuses the pixmap. The pixmap takes the window's depth
    // because a copy between the two needs equal depths.
    if (pixmapSize != picture.size()) {
        if (pixmap)
            xcb_free_pixmap(c, pixmap);
        pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, depth, pixmap, window, uint16_t(picture.width()), uint16_t(picture.height()));
        pixmapSize = picture.size();
    }
    putRows(c, pixmap, gc, depth, picture);
}

bool ServerPicture::show(int left)
{
    if (surface)
        return surface->show(left);
    if (!prepare())
        return false;
    // In the window's own pixels.
    const int ratio = wholeRatio();
    left *= ratio;
    // A picture drawn for another ratio (the window went to another screen
    // since) and X's 16-bit coordinates are Qt's to paint.
    if ((!picture.isNull() && picture.devicePixelRatio() != ratio) || picture.width() > 32767 ||
        left < -32767 || left > 32767)
        return false;
    auto *c = static_cast<xcb_connection_t *>(connection);
    if (!sent) {
        upload();
        sent = true;
    }
    const int w = owner->width() * ratio;
    const int h = owner->height() * ratio;
    const int x0 = std::clamp(left, 0, w);
    const int x1 = std::clamp(left + (picture.isNull() ? 0 : picture.width()), x0, w);
    const int ph = picture.isNull() ? 0 : std::min(h, picture.height());
    xcb_rectangle_t black[3];
    int n = 0;
    if (x0 > 0)
        black[n++] = {0, 0, uint16_t(x0), uint16_t(h)};
    if (x1 < w)
        black[n++] = {int16_t(x1), 0, uint16_t(w - x1), uint16_t(h)};
    if (x1 > x0 && ph < h)
        black[n++] = {int16_t(x0), int16_t(ph), uint16_t(x1 - x0), uint16_t(h - ph)};
    if (x1 > x0 && ph > 0)
        xcb_copy_area(c, pixmap, window, gc, int16_t(x0 - left), 0, int16_t(x0), 0, uint16_t(x1 - x0),
                      uint16_t(ph));
    if (n)
        xcb_poly_fill_rectangle(c, window, gc, uint32_t(n), black);
    xcb_flush(c);
    return true;
}

bool ServerPicture::put(const QImage &image)
{
    if (surface)
        return surface->put(image);
    if (image.format() != QImage::Format_RGB32 || image.size() != owner->size() || !prepare())
        return false;
    auto *c = static_cast<xcb_connection_t *>(connection);
    const int ratio = wholeRatio();
    if (ratio == 1) {
        putRows(c, window, gc, depth, image);
    } else {
        scaleBlocks(image, ratio, blocks);
        putRows(c, window, gc, depth, blocks);
    }
    xcb_flush(c);
    return true;
}

} // namespace ui
