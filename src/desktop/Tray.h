#pragma once
// The notification-area icon, as the tray rules see it. The windows implement
// it with QSystemTrayIcon; tests with a tray that is there or not.
#include <QObject>
#include <QString>

namespace desktop
{

class Tray : public QObject
{
    Q_OBJECT
  public:
    using QObject::QObject;
    // True while the desktop has a notification area to show the icon in.
    virtual bool isAvailable() const = 0;
    // Shows the icon with its tip; isShown() tells whether it really is.
    virtual void show(const QString &tip) = 0;
    virtual void hide() = 0;
    virtual bool isShown() const = 0;

  signals:
    // The left button was released over the icon.
    void clicked();
    // The notification area went away (or came back).
    void availabilityChanged(bool available);
};

} // namespace desktop
