#pragma once
// The notification-area icon through QSystemTrayIcon. Qt tells nothing when
// the notification area goes away, so while the icon is shown its presence is
// looked at once a second.
#include <QSystemTrayIcon>
#include <QTimer>

#include "desktop/Tray.h"

namespace ui
{

class QtTray : public desktop::Tray
{
    Q_OBJECT
  public:
    explicit QtTray(const QIcon &icon, QObject *parent = nullptr);

    bool isAvailable() const override;
    void show(const QString &tip) override;
    void hide() override;
    bool isShown() const override;

  private:
    QSystemTrayIcon icon;
    QTimer watch;
};

} // namespace ui
