// The notification-area icon's clicks as Qt reports them.
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include "ui/QtTray.h"

// Qt reports a click that comes within the double-click time of the one
// before (the click that restored the window, then a quick minimize) as a
// double click: it restores all the same. The menu key, the middle button and
// an unknown reason are no clicks.
TEST(QtTray, AQuickSecondClickIsAClickToo)
{
    ui::QtTray tray{QIcon()};
    QSignalSpy clicks(&tray, &desktop::Tray::clicked);
    auto *icon = tray.findChild<QSystemTrayIcon *>();
    ASSERT_NE(icon, nullptr);
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        int clicks;
    } cases[] = {{QSystemTrayIcon::Trigger, 1},
                 {QSystemTrayIcon::DoubleClick, 1},
                 {QSystemTrayIcon::Context, 0},
                 {QSystemTrayIcon::MiddleClick, 0},
                 {QSystemTrayIcon::Unknown, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.reason));
        clicks.clear();
        emit icon->activated(c.reason);
        EXPECT_EQ(clicks.count(), c.clicks);
    }
}
