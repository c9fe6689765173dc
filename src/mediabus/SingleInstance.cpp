#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include "HandOverAdaptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mediabus
{

namespace
{
// A running player answers at once (the work runs after the answer); this
// long only when it is busy starting up.
constexpr int HandOverTimeoutMs = 20000;

// The same file: the one open and the one under the name now.
bool sameFile(int fd, const QByteArray &path)
{
    struct stat open {
    };
    struct stat named {
    };
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}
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
    releaseLock();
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
    const Claim locked = takeLock();
    if (locked != Claim::First && ownsName) {
        bus.unregisterObject(ObjectPath);
        bus.unregisterService(serviceName);
        ownsName = false;
    }
    return locked;
}

SingleInstance::Claim SingleInstance::takeLock()
{
    const QByteArray path = QFile::encodeName(QDir(dir).filePath(LockFileName));
    // A player that ends removes its file; a start that opened the file just
    // before may then hold the lock of a name no one else sees, so it tries
    // again on the file that is there now (a few times: then it keeps what it
    // holds).
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); // a lock needs no writing
        if (fd < 0)
            return Claim::First; // a folder where no lock can be made (read-only) keeps no one out
        int locked;
        do
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            // A file system without locks keeps no one out either.
            return held ? Claim::Locked : Claim::First;
        }
        if (!sameFile(fd, path) && attempt < 9) {
            ::close(fd);
            fd = -1;
        }
    }
    // Whatever an earlier run left in the file goes. The number is only a
    // note: the lock holds without it (a full disk).
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, owner.constData(), size_t(owner.size()));
    }
    lockFd = fd;
    return Claim::First;
}

void SingleInstance::releaseLock()
{
    if (lockFd < 0)
        return;
    // Removed while still held, and only while it is this player's file (not
    // one made after a person deleted it).
    const QByteArray path = QFile::encodeName(QDir(dir).filePath(LockFileName));
    if (sameFile(lockFd, path))
        ::unlink(path.constData());
    ::close(lockFd);
    lockFd = -1;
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

} // namespace mediabus
