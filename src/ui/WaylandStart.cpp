#include "ui/WaylandStart.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtGui/private/qguiapplication_p.h>
#include <cstring>
#include <qpa/qplatformintegration.h>
#include <wayland-client.h>

namespace ui
{
namespace
{

constexpr char kIntegration[] = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
bool chose = false;

void announced(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
        *static_cast<bool *>(data) = true;
}

void withdrawn(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kListener{announced, withdrawn};

// Qt takes the platform from QT_QPA_PLATFORM, and without it Wayland where a
// compositor is named.
bool toRunOnWayland()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.isEmpty() || platform.startsWith("wayland");
}

} // namespace

bool WaylandStart::compositorDrawsTitleBars()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    bool offered = false;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return answered && offered;
}

bool WaylandStart::beforeApplication()
{
    if (qEnvironmentVariableIsSet(kIntegration) || !toRunOnWayland() || !compositorDrawsTitleBars())
        return false;
    qputenv(kIntegration, "none");
    // Qt names "none" an integration it failed to load, in two warnings at
    // each start: it is the choice, not a fault. The user's own logging rules
    // (QT_LOGGING_RULES) still come first.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.wayland.warning=false"));
    chose = true;
    return true;
}

void WaylandStart::afterApplication()
{
    if (!chose)
        return;
    // Qt reads the choice when it first needs its buffer integration; asking
    // what OpenGL it offers makes that happen now.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::ThreadedOpenGL);
    qunsetenv(kIntegration);
    QLoggingCategory::setFilterRules(QString());
    chose = false;
}

} // namespace ui
