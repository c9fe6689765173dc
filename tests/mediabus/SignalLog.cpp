/*
 * Subscribes to two signals of the player's object on a test's own connection and appends what
 * arrives to public lists, in order of arrival.
 */
#include "SignalLog.h"

#include "mediabus/Mpris.h"

namespace mediabustest
{

SignalLog::SignalLog(QDBusConnection client, const QString &service)
{
    // The slot is matched by this text at run time, so its types must stay the same as the
    // declaration's.
    client.connect(service, mediabus::Mpris::ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                   QStringLiteral("PropertiesChanged"), this,
                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    client.connect(service, mediabus::Mpris::ObjectPath, mediabus::Mpris::PlayerInterface,
                   QStringLiteral("Seeked"), this, SLOT(seeked(qlonglong)));
}

QVariantList SignalLog::valuesOf(const QString &property) const
{
    QVariantList out;
    for (const QVariantMap &c : changes)
        if (c.contains(property))
            out.append(c.value(property));
    return out;
}

void SignalLog::propertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    // Other interfaces of the object announce their changes through this same signal.
    if (interface == mediabus::Mpris::PlayerInterface)
        changes.append(changed);
}

void SignalLog::seeked(qlonglong position)
{
    seeks.append(position);
}

} // namespace mediabustest
