#pragma once
// A session bus of the test's own (dbus-daemon --session), never the user's,
// with as many connections to it as a test needs. Without dbus-daemon the
// test is skipped and says why, except where LIRANDEL_REQUIRE_FIXTURES=1
// (continuous integration) makes that a failure.
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <functional>

namespace mediabustest
{

class PrivateBus
{
  public:
    PrivateBus();
    ~PrivateBus();
    bool isUp() const { return !busAddress.isEmpty(); }
    QString why() const { return reason; }
    QString address() const { return busAddress; }
    // A new connection of its own; name tells it apart in this process.
    QDBusConnection connect(const QString &name);

  private:
    QProcess daemon;
    QString busAddress;
    QString reason;
    QStringList names;
};

// Skips (or, in CI, fails) the current test when the bus is not up.
#define REQUIRE_BUS(bus)                                                                                     \
    do {                                                                                                     \
        if (!(bus).isUp()) {                                                                                 \
            if (qEnvironmentVariable("LIRANDEL_REQUIRE_FIXTURES") == QLatin1String("1"))                     \
                FAIL() << (bus).why().toStdString();                                                         \
            GTEST_SKIP() << (bus).why().toStdString();                                                       \
        }                                                                                                    \
    } while (false)

// Runs the event loop until done() or timeoutMs passed; true when done.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);

} // namespace mediabustest
