#pragma once
// Records the player's signals as a peer on the bus receives them.
#include <QDBusConnection>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace mediabustest
{

class SignalLog : public QObject
{
    Q_OBJECT
  public:
    // Listens to PropertiesChanged and Seeked of the MPRIS object on `client`.
    SignalLog(QDBusConnection client, const QString &service);

    QList<QVariantMap> changes; // each PropertiesChanged's changed properties
    QList<qlonglong> seeks;     // each Seeked's position
    // The values a property was announced with, in order.
    QVariantList valuesOf(const QString &property) const;

  public slots:
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);
    void seeked(qlonglong position);
};

} // namespace mediabustest
