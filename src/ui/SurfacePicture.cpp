#include "ui/SurfacePicture.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "viewporter-client.h"

namespace ui
{

namespace
{

QPlatformNativeInterface *native()
{
    if (!qGuiApp || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    return QGuiApplication::platformNativeInterface();
}

wl_display *qtDisplay()
{
    QPlatformNativeInterface *n = native();
    return n ? static_cast<wl_display *>(n->nativeResourceForIntegration("wl_display")) : nullptr;
}

// What the program's connection to the compositor offers, bound once on an
// event queue of our own: Qt's queues never see these objects' events, and
// ours are handled only where we ask (buffer releases before a frame).
struct Globals {
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_compositor *compositor = nullptr;
    wl_subcompositor *subcompositor = nullptr;
    wp_viewporter *viewporter = nullptr;
    wl_shm *shm = nullptr;
    bool usable = false;
};

void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *g = static_cast<Globals *>(data);
    const auto bind = [&](const wl_interface *i, uint32_t want) {
        return wl_registry_bind(registry, name, i, std::min(version, want));
    };
    if (!std::strcmp(interface, wl_compositor_interface.name))
        g->compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 3));
    else if (!std::strcmp(interface, wl_subcompositor_interface.name))
        g->subcompositor = static_cast<wl_subcompositor *>(bind(&wl_subcompositor_interface, 1));
    else if (!std::strcmp(interface, wp_viewporter_interface.name))
        g->viewporter = static_cast<wp_viewporter *>(bind(&wp_viewporter_interface, 1));
    else if (!std::strcmp(interface, wl_shm_interface.name))
        g->shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
}

void onGlobalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// The globals of the connection Qt has now (a new application, a new one).
Globals *globals()
{
    static Globals g;
    wl_display *display = qtDisplay();
    if (!display)
        return nullptr;
    if (g.display != display) {
        // An earlier connection's objects went with it.
        g = Globals{};
        g.display = display;
        g.queue = wl_display_create_queue(display);
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), g.queue);
        wl_registry *registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        wl_registry_add_listener(registry, &registryListener, &g);
        const bool answered = wl_display_roundtrip_queue(display, g.queue) >= 0;
        // Shared memory's XRGB8888 is Format_RGB32 as it lies in memory on a
        // little-endian machine.
        g.usable = answered && g.compositor && g.subcompositor && g.viewporter && g.shm &&
                   Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    }
    return g.usable ? &g : nullptr;
}

struct Buffer {
    wl_buffer *buffer = nullptr;
    uchar *data = nullptr;
    size_t bytes = 0;
    QSize size;
    bool busy = false; // the compositor may still read it
};

void onRelease(void *data, wl_buffer *)
{
    static_cast<Buffer *>(data)->busy = false;
}

const wl_buffer_listener bufferListener{onRelease};

void freeBuffer(Buffer &b)
{
    if (b.buffer)
        wl_buffer_destroy(b.buffer);
    if (b.data)
        munmap(b.data, b.bytes);
    b = Buffer{};
}

bool makeBuffer(const Globals &g, Buffer &b, QSize size)
{
    freeBuffer(b);
    const int stride = size.width() * 4;
    const size_t bytes = size_t(stride) * size_t(size.height());
    if (size.isEmpty() || bytes > size_t(INT_MAX))
        return false;
    const int fd = memfd_create("lirandel-picture", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    void *p = ftruncate(fd, off_t(bytes)) == 0
                  ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
    if (p == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool *pool = wl_shm_create_pool(g.shm, fd, int(bytes));
    b.buffer =
        wl_shm_pool_create_buffer(pool, 0, size.width(), size.height(), stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b.data = static_cast<uchar *>(p);
    b.bytes = bytes;
    b.size = size;
    wl_buffer_add_listener(b.buffer, &bufferListener, &b);
    return true;
}

int wholeOf(qreal ratio)
{
    const qreal whole = std::round(ratio);
    return whole >= 1 && whole <= 8 && ratio == whole ? int(whole) : 0;
}

} // namespace

struct SurfacePicture::State : QObject {
    explicit State(QWidget *widget) : owner(widget) { owner->installEventFilter(this); }
    ~State() override
    {
        // Without the connection the objects went with it.
        if (g && qtDisplay() == g->display)
            drop();
    }

    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (object == owner) {
            if (event->type() == QEvent::Hide)
                takeDown();
            // Qt's paint of the widget is flushed, and the window committed,
            // right after the paint events.
            else if (event->type() == QEvent::Paint && sub)
                placeApplied = true;
        } else if (object == top) {
            // Qt gives the window a new surface when it is shown again: ours
            // would hang from the old one.
            const bool gone = event->type() == QEvent::Hide ||
                              (event->type() == QEvent::PlatformSurface &&
                               static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() ==
                                   QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed);
            if (gone)
                drop();
        }
        return false;
    }

    // The surface exists, hangs from the window's present surface and stands
    // over the widget; false when the widget paints itself.
    bool prepare()
    {
        if (!owner->isVisible() || owner->window()->isMinimized() || !wholeOf(owner->devicePixelRatioF()))
            return false;
        Globals *now = globals();
        QWindow *window = owner->window()->windowHandle();
        if (!now || !window || !window->isExposed() || !window->handle())
            return false;
        // Qt's scale factor: the window's surface coordinates per logical pixel.
        const int factor = wholeOf(window->devicePixelRatio() / window->handle()->devicePixelRatio());
        auto *parentNow = static_cast<wl_surface *>(native()->nativeResourceForWindow("surface", window));
        if (!factor || !parentNow)
            return false;
        if (now != g || parentNow != parent || window != top) {
            drop();
            g = now;
            parent = parentNow;
            if (top != window) {
                if (top)
                    top->removeEventFilter(this);
                window->installEventFilter(this);
                top = window;
            }
            surface = wl_compositor_create_surface(g->compositor);
            sub = wl_subcompositor_get_subsurface(g->subcompositor, surface, parent);
            wl_subsurface_set_desync(sub);
            viewport = wp_viewporter_get_viewport(g->viewporter, surface);
            wl_region *none = wl_compositor_create_region(g->compositor);
            wl_surface_set_input_region(surface, none);
            wl_region_destroy(none);
        }
        const QMargins frame = window->frameMargins();
        const QPoint at =
            (QPoint(frame.left(), frame.top()) + owner->mapTo(owner->window(), QPoint(0, 0))) * factor;
        if (at != placed) {
            // A sub-surface's place takes effect with its parent's next commit,
            // which only Qt may make (a commit of ours could come before its
            // first buffer and unmap the window). Until Qt has painted the
            // widget, and so committed the window, the widget paints itself.
            wl_subsurface_set_position(sub, at.x(), at.y());
            placed = at;
            placeApplied = false;
            owner->update();
        }
        if (!placeApplied)
            return false;
        const QSize size = owner->size() * factor;
        if (size != destination) {
            wp_viewport_set_destination(viewport, size.width(), size.height());
            wl_region *opaque = wl_compositor_create_region(g->compositor);
            wl_region_add(opaque, 0, 0, size.width(), size.height());
            wl_surface_set_opaque_region(surface, opaque);
            wl_region_destroy(opaque);
            destination = size;
        }
        return true;
    }

    // A buffer the compositor is done with, of the size (made if need be).
    Buffer *freeBufferOf(QSize size)
    {
        wl_display_dispatch_queue_pending(g->display, g->queue);
        Buffer *spare = nullptr;
        for (Buffer &b : buffers) {
            if (b.busy)
                continue;
            if (b.size == size)
                return &b;
            spare = spare ? spare : &b;
        }
        return spare && makeBuffer(*g, *spare, size) ? spare : nullptr;
    }

    void commit(Buffer *attach)
    {
        if (attach) {
            wl_surface_attach(surface, attach->buffer, 0, 0);
            attach->busy = true;
        }
        wl_surface_damage(surface, 0, 0, INT_MAX, INT_MAX);
        wl_surface_commit(surface);
        wl_display_flush(g->display);
        mapped = true;
    }

    void takeDown()
    {
        if (!mapped || !surface)
            return;
        wl_surface_attach(surface, nullptr, 0, 0);
        wl_surface_commit(surface);
        wl_display_flush(g->display);
        mapped = false;
        stripShown = nullptr;
    }

    // The widget paints itself from now on: nothing of ours may stand over it.
    bool refuse()
    {
        if (g && qtDisplay() == g->display)
            takeDown();
        return false;
    }

    void drop()
    {
        if (viewport)
            wp_viewport_destroy(viewport);
        if (sub)
            wl_subsurface_destroy(sub);
        if (surface)
            wl_surface_destroy(surface);
        for (Buffer &b : buffers)
            freeBuffer(b);
        if (g)
            wl_display_flush(g->display);
        viewport = nullptr;
        sub = nullptr;
        surface = nullptr;
        parent = nullptr;
        placed = QPoint(INT_MIN, INT_MIN);
        placeApplied = false;
        destination = QSize();
        mapped = false;
        stripShown = nullptr;
    }

    QWidget *owner;
    Globals *g = nullptr;
    QPointer<QWindow> top;
    wl_surface *parent = nullptr;
    wl_surface *surface = nullptr;
    wl_subsurface *sub = nullptr;
    wp_viewport *viewport = nullptr;
    QPoint placed{INT_MIN, INT_MIN};
    bool placeApplied = false;
    QSize destination;
    bool mapped = false;
    std::array<Buffer, 3> buffers;
    QImage picture;               // the strip's
    Buffer *stripShown = nullptr; // the strip's picture, attached
};

bool SurfacePicture::available()
{
    return globals() != nullptr;
}

bool SurfacePicture::settle()
{
    Globals *g = globals();
    return g && wl_display_roundtrip_queue(g->display, g->queue) >= 0;
}

SurfacePicture::SurfacePicture(QWidget *widget) : d(std::make_unique<State>(widget)) {}

SurfacePicture::~SurfacePicture() = default;

bool SurfacePicture::mapped() const
{
    return d->mapped;
}

void SurfacePicture::setImage(const QImage &image)
{
    d->picture = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    d->stripShown = nullptr;
}

bool SurfacePicture::show(int left)
{
    State &s = *d;
    const int ratio = wholeOf(s.owner->devicePixelRatioF());
    // A picture drawn for another ratio is Qt's to paint.
    if (!s.prepare() || (!s.picture.isNull() && s.picture.devicePixelRatio() != ratio))
        return s.refuse();
    const int w = s.owner->width() * ratio;
    const int h = s.owner->height() * ratio;
    const int pw = s.picture.isNull() ? 0 : s.picture.width();
    // The picture with the strip's width of black on each side: any place of
    // it is a crop of this one buffer.
    const QSize size(2 * w + pw, h);
    Buffer *attach = nullptr;
    if (!s.stripShown || s.stripShown->size != size) {
        attach = s.freeBufferOf(size);
        if (!attach)
            return s.refuse();
        // Black as Format_RGB32 holds it, its unused byte set: some compositors
        // read that byte even in XRGB8888.
        auto *all = reinterpret_cast<quint32 *>(attach->data);
        std::fill(all, all + attach->bytes / 4, 0xff000000u);
        const int rows = std::min(h, s.picture.isNull() ? 0 : s.picture.height());
        for (int y = 0; y < rows; ++y)
            std::memcpy(attach->data + size_t(y) * size_t(size.width()) * 4 + size_t(w) * 4,
                        s.picture.constScanLine(y), size_t(pw) * 4);
        s.stripShown = attach;
    }
    // Past either end the view is all black.
    const int at = std::clamp(left * ratio, -pw, w);
    wp_viewport_set_source(s.viewport, wl_fixed_from_int(w - at), 0, wl_fixed_from_int(w),
                           wl_fixed_from_int(h));
    // A step attaches nothing: the buffer stays, only the crop moves.
    s.commit(attach);
    return true;
}

bool SurfacePicture::put(const QImage &image)
{
    State &s = *d;
    if (image.format() != QImage::Format_RGB32 || image.size() != s.owner->size() || !s.prepare())
        return s.refuse();
    const int ratio = wholeOf(s.owner->devicePixelRatioF());
    Buffer *b = s.freeBufferOf(image.size() * ratio);
    if (!b)
        return s.refuse();
    // Each pixel an n x n block, as Qt's own paint of the image shows it.
    const int w = image.width();
    const size_t line = size_t(b->size.width()) * 4;
    for (int y = 0; y < image.height(); ++y) {
        const auto *from = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        uchar *first = b->data + size_t(y * ratio) * line;
        if (ratio == 1) {
            std::memcpy(first, from, line);
            continue;
        }
        auto *to = reinterpret_cast<quint32 *>(first);
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < ratio; ++k)
                *to++ = from[x];
        for (int k = 1; k < ratio; ++k)
            std::memcpy(first + size_t(k) * line, first, line);
    }
    s.commit(b);
    return true;
}

} // namespace ui
