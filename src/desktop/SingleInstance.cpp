#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "HandOverAdaptor.h"

namespace desktop
{

namespace
{
// A running player answers at once (the work runs after the answer); this
// long only when it is busy starting up.
constexpr int HandOverTimeoutMs = 20000;
} // namespace

SingleInstance::SingleInstance(const QString &programDir, QDBusConnection bus, QObject *parent)
    : QObject(parent), dir(programDir), bus(bus), serviceName(folderServiceName(programDir))
{
    new HandOverAdaptor(*this);
}

SingleInstance::~SingleInstance()
{
    if (ownsName) {
        bus.unregisterObject(ObjectPath);
        bus.unregisterService(serviceName);
    }
}

QString SingleInstance::folderKey(const QString &programDir)
{
    const QFileInfo info(programDir);
    const QString canonical =
        info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

QString SingleInstance::folderServiceName(const QString &programDir)
{
    return QStringLiteral("org.lirandel.Lirandel.Folder_") + folderKey(programDir);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (bus.isConnected() && bus.interface()) {
        bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors);
        const auto reply =
            bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            ownsName = true;
        } else {
            bus.unregisterObject(ObjectPath);
            if (reply.isValid())
                return Claim::Running;
            // The bus did not answer: the lock file alone decides.
        }
    }
    // Held for the whole run: never stale by age, only when its process is gone.
    lock = std::make_unique<QLockFile>(QDir(dir).filePath(LockFileName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (ownsName) {
            bus.unregisterObject(ObjectPath);
            bus.unregisterService(serviceName);
            ownsName = false;
        }
        return lock->error() == QLockFile::LockFailedError ? Claim::Locked : Claim::First;
    }
    return Claim::First;
}

bool SingleInstance::handOver(const QStringList &paths)
{
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, ObjectPath, Interface,
                                       paths.isEmpty() ? QStringLiteral("Raise") : QStringLiteral("Open"));
    if (!paths.isEmpty())
        call << paths;
    const QDBusMessage reply = bus.call(call, QDBus::Block, HandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::ready()
{
    isReady = true;
    deliver();
}

void SingleInstance::receiveOpen(const QStringList &paths)
{
    // Paths come from the second start, which made them absolute; one that is
    // not would be read against this player's own folder, so it is ignored.
    QStringList kept;
    for (const QString &p : paths)
        if (!p.isEmpty() && QDir::isAbsolutePath(p))
            kept.append(QDir::cleanPath(p));
    if (kept.isEmpty())
        return;
    pending.append(kept);
    QTimer::singleShot(0, this, &SingleInstance::deliver);
}

void SingleInstance::receiveRaise()
{
    pending.append(QStringList());
    QTimer::singleShot(0, this, &SingleInstance::deliver);
}

void SingleInstance::deliver()
{
    while (isReady && !pending.isEmpty()) {
        const QStringList request = pending.takeFirst();
        if (request.isEmpty())
            emit raiseRequested();
        else
            emit openRequested(request);
    }
}

} // namespace desktop
