// A hand-made list full of entries that are no sound files: a FIFO, a device,
// a socket, a folder, a symbolic link to the FIFO, ".." paths, a 32 000-
// character path, URLs, and names and paths with CR, LF and NUL. Selecting
// each and random play over all of them must never hang, must never open
// anything but a regular file, and random play still ends with its warning
// after 20 failures.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "ProgramFixture.h"

using namespace playertest;

namespace
{

// Records every open of a file in one folder (and of the folder itself) by
// anyone; after a second it opens the FIFO for writing, which frees a reader
// that blocked on it, so a hang shows as a failure, not as a stuck test.
class OpenWatch
{
  public:
    OpenWatch(const QString &folder, const QString &fifo) : fifoPath(QFile::encodeName(fifo))
    {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN);
        guard = std::thread([this] {
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!done) {
                const int w = ::open(fifoPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (w >= 0) {
                    freed = true;
                    ::close(w);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~OpenWatch()
    {
        done = true;
        guard.join();
        ::close(fd);
    }
    // The names opened since the last call ("." for the folder itself).
    QStringList opened()
    {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            for (char *p = buffer; p < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                names.append(e->len ? QString::fromLocal8Bit(e->name) : QStringLiteral("."));
                p += sizeof(inotify_event) + e->len;
            }
        return names;
    }
    std::atomic<bool> freed{false};

  private:
    QByteArray fifoPath;
    int fd = -1;
    std::atomic<bool> done{false};
    std::thread guard;
};

} // namespace

TEST(HostileList, NoEntryHangsOrOpensAnythingButARegularFile)
{
    ProgramFolder folder;
    QTemporaryDir hostileDir;
    const QString h = hostileDir.path();
    const QByteArray hb = QFile::encodeName(h);
    ASSERT_EQ(mkfifo((hb + "/pipe.mp3").constData(), 0644), 0);
    ASSERT_TRUE(QDir(h).mkdir(QStringLiteral("folder.mp3")));
    ASSERT_EQ(symlink((hb + "/pipe.mp3").constData(), (hb + "/link.mp3").constData()), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/socket.mp3", hb.constData());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // A device of our own (the null device's numbers), so no other process's
    // opens of a system device count; making one needs root.
    const bool device = mknod((hb + "/device.mp3").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!device && qEnvironmentVariableIsSet("LIRANDEL_REQUIRE_FIXTURES"))
        FAIL() << "making a device node needs root (CAP_MKNOD); CI runs as root";

    const QByteArray longPath = "/" + QByteArray(16000, 'a').replace("aa", "a/") + ".mp3";
    const QList<QByteArray> paths = {
        hb + "/pipe.mp3",
        hb + "/link.mp3",
        hb + "/socket.mp3",
        hb + "/folder.mp3",
        hb + "/device.mp3",
        hb + "/device.mp3" + QByteArray("\0.wav", 5), // cut at its NUL it would name the device
        hb + "/folder.mp3/../pipe.mp3",
        hb + "/../../../../../../dev/zero",
        longPath,
        "http://127.0.0.1:9/stream.mp3",
        "file://" + hb + "/pipe.mp3",
        "relative/../pipe.mp3",
        hb + "/with\rcr.mp3",
        "",
    };
    QByteArray list;
    for (const QByteArray &p : paths)
        list += "\"name \r of " + p.right(20) + "\"\r\n\"" + p + "\"\r\n";
    // A name with a line feed in a hand-made file: an unterminated quote.
    list += "\"broken\nname";
    folder.write(QStringLiteral("AllList.dat"), list);

    Program program(folder);
    ASSERT_EQ(program.start(), player::Startup::Result::Running);
    ASSERT_GE(program.songs.count(), int(paths.size()));
    program.options.setOn(settings::Options::RandomFileNo, true);
    program.prompts.boxes.clear();

    OpenWatch watch(h, h + QStringLiteral("/pipe.mp3"));
    QElapsedTimer clock;
    for (int i = 0; i < program.songs.count(); ++i) {
        clock.start();
        program.songs.SelectEntry(i);
        program.open(program.songs.selectedPath());
        EXPECT_LT(clock.elapsed(), 1000) << "entry " << i << " took " << clock.elapsed() << " ms";
        const QStringList opened = watch.opened();
        EXPECT_TRUE(opened.isEmpty())
            << "entry " << i << " opened " << opened.join(QLatin1Char(' ')).toStdString();
    }
    program.prompts.boxes.clear();
    clock.start();
    program.sequencer.random();
    EXPECT_LT(clock.elapsed(), 1000) << "random play took " << clock.elapsed() << " ms";
    EXPECT_TRUE(watch.opened().isEmpty());
    EXPECT_FALSE(watch.freed) << "a reader blocked on the FIFO";
    ASSERT_FALSE(program.prompts.boxes.isEmpty());
    EXPECT_EQ(program.prompts.boxes.last().title, QStringLiteral("リスト読み込み警告"));
    EXPECT_FALSE(program.state().PlayRequested);
    ::close(sock);
    if (!device)
        GTEST_SKIP() << "no device node could be made (needs root); the other entries were checked";
}
