#pragma once
// One player at a time over one program folder, so that two players never
// write the same data files.
//
// A program folder is claimed twice: by a lock file in the folder (".lirandel.lock",
// held for the whole run, so even a player on another session bus or with
// none at all keeps a second one out) and, on the session bus, by the folder's
// own bus name, where the running player takes the files of a second start.
//
// The lock is the kernel's (flock) on that file, not the file itself: it ends
// with the process however that ends, so a file that a crash, a power cut or
// a full disk left behind (empty, half written, naming a process long gone or
// a number since given to another) keeps no one out. What the file holds (the
// player's process number) is only for a person who looks.
//
//
//   org.lirandel.Lirandel.Folder_<16 hex digits>   object /org/lirandel/Lirandel,
//   interface org.lirandel.Lirandel.Instance: Open(as paths), Raise()
//
// The digits are the start of the SHA-256 of the folder's canonical path, so
// players of two program folders never meet on one name. The media-control
// name is a separate matter (Mpris): the standard name for the first player on
// the bus, "instance<same digits>" after it for a player of another folder.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

namespace mediabus
{

class SingleInstance : public QObject
{
    Q_OBJECT
  public:
    static inline const QString ObjectPath = QStringLiteral("/org/lirandel/Lirandel");
    static inline const QString Interface = QStringLiteral("org.lirandel.Lirandel.Instance");
    static inline const QString LockFileName = QStringLiteral(".lirandel.lock");

    enum class Claim {
        First,   // this is the folder's player
        Running, // the folder's player runs on this bus: hand the files over
        Locked,  // the folder's player runs, but cannot be reached from here
    };

    // bus may be disconnected (no session bus): the lock file alone decides.
    SingleInstance(const QString &programDir, QDBusConnection bus, QObject *parent = nullptr);
    ~SingleInstance() override;

    // 16 hex digits that name the folder (its canonical path's SHA-256).
    static QString folderKey(const QString &programDir);
    static QString folderServiceName(const QString &programDir);

    Claim claim();

    // A second start: sends the paths (Open) or, with none, asks for the
    // window (Raise). True when the running player took the request.
    bool handOver(const QStringList &paths);

    // The first player: requests that arrive before the program has started
    // are kept and given out by ready(), in order.
    void ready();

    // From the hand-over interface.
    void receiveOpen(const QStringList &paths);
    void receiveRaise();

  signals:
    void openRequested(const QStringList &paths);
    void raiseRequested();

  private:
    void deliver();
    // The folder's lock: First, Locked while another process holds it.
    Claim takeLock();
    void releaseLock();

    QString dir;
    QDBusConnection bus;
    QString serviceName;
    int lockFd = -1; // the open lock file while this player holds it
    bool ownsName = false;
    bool isReady = false;
    // Queued requests: a path list, or an empty list for Raise.
    QList<QStringList> pending;
};

} // namespace mediabus
