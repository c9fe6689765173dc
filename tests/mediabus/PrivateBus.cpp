/*
 * Starts a dbus-daemon as a child process, reads the address it prints and opens named connections
 * to it. A non-empty address is what marks the bus as up; every failure on the way leaves it empty
 * and sets a reason.
 */
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

namespace mediabustest
{

PrivateBus::PrivateBus()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        reason = QStringLiteral("dbus-daemon is not installed (Debian package dbus; scripts/install-deps)");
        return;
    }
    daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000)) {
        reason = QStringLiteral("dbus-daemon did not start: ") + daemon.errorString();
        return;
    }
    QByteArray line;
    // The address may arrive in pieces, so reading goes on until a line end, for at most 100 waits
    // of 100 ms, about 10 seconds.
    for (int i = 0; i < 100 && !line.contains('\n'); ++i) {
        daemon.waitForReadyRead(100);
        line += daemon.readAllStandardOutput();
    }
    busAddress = QString::fromLocal8Bit(line).trimmed();
    if (busAddress.isEmpty())
        reason = QStringLiteral("dbus-daemon printed no address");
}

PrivateBus::~PrivateBus()
{
    // Qt keeps connections by name for the whole process, so they are dropped here, before the
    // daemon stops.
    for (const QString &n : names)
        QDBusConnection::disconnectFromBus(n);
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        if (!daemon.waitForFinished(3000))
            daemon.kill();
        daemon.waitForFinished(1000);
    }
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    names.append(name);
    return QDBusConnection::connectToBus(busAddress, name);
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Replies and signals are delivered by the event loop, so sleeping alone would never let
        // done() become true.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace mediabustest
