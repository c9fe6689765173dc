#include "ui/QtTray.h"

namespace ui
{

QtTray::QtTray(const QIcon &picture, QObject *parent) : desktop::Tray(parent), icon(picture, this)
{
    // A click that comes soon after another at the same place (the last
    // restore, a habit of double-clicking) is a double click to Qt: a click
    // all the same.
    connect(&icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit clicked();
    });
    watch.setInterval(1000);
    connect(&watch, &QTimer::timeout, this, [this] {
        if (!isAvailable())
            emit availabilityChanged(false);
    });
}

bool QtTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTray::show(const QString &tip)
{
    icon.setToolTip(tip);
    icon.show();
    watch.start();
}

void QtTray::hide()
{
    watch.stop();
    icon.hide();
}

bool QtTray::isShown() const
{
    // The icon's own flag stays set when the notification area disappears, so both are asked.
    return icon.isVisible() && isAvailable();
}

} // namespace ui
