// A data file is read as what it holds, up to a cap, and only from a regular
// file: nothing put in the program folder in a data file's place can exhaust
// memory or time, or block start-up.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/DataFile.h"

using common::DataFile;

namespace
{

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

qint64 addressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

} // namespace

TEST(BoundedRead, ASmallFileReadsUnderATightAddressSpaceLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Title.txt"));
    writeFile(path, "\"a\"\r\n\"b\"\r\n");
    const qint64 used = addressSpaceBytes();
    ASSERT_GT(used, 0);
    // 64 MiB more than the process holds: a read that reserved its cap
    // (256 MiB and up) could not even start.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(used + 64 * 1024 * 1024);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    DataFile::Bytes read;
    QStringList values;
    bool failed = false;
    try {
        read = DataFile::readBytes(path, DataFile::Limit{}.bytes);
        values = DataFile::readValues(path, DataFile::OtherLines::Whole);
    } catch (const std::bad_alloc &) {
        failed = true;
    }
    setrlimit(RLIMIT_AS, &saved);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(read.opened);
    EXPECT_FALSE(read.cut);
    EXPECT_EQ(read.bytes, QByteArray("\"a\"\r\n\"b\"\r\n"));
    EXPECT_EQ(values, QStringList({"a", "b"}));
}

TEST(BoundedRead, OnlyRegularFilesAreReadOrOpenedForAppending)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("CntFile.dat"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString folder = dir.filePath(QStringLiteral("AllList.dat"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socketPath = dir.filePath(QStringLiteral("Title.txt"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketName = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(socketName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.constData(), size_t(socketName.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const QString link = dir.filePath(QStringLiteral("GenreList.dat"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), link));

    // Each returns at once (a blocking open of the pipe would hang here).
    for (const QString &path : {fifo, folder, socketPath, link, QStringLiteral("/dev/zero")}) {
        const DataFile::Bytes read = DataFile::readBytes(path, DataFile::Limit{}.bytes);
        EXPECT_FALSE(read.opened) << path.toStdString();
        EXPECT_TRUE(read.bytes.isEmpty()) << path.toStdString();
        EXPECT_FALSE(DataFile::ensureWritable(path)) << path.toStdString();
    }
    ::close(sock);

    // A missing file is created empty; a link to a regular file is one.
    const QString missing = dir.filePath(QStringLiteral("Album.txt"));
    EXPECT_FALSE(DataFile::readBytes(missing, 100).opened);
    EXPECT_TRUE(DataFile::ensureWritable(missing));
    EXPECT_EQ(QFileInfo(missing).size(), 0);
    const QString toRegular = dir.filePath(QStringLiteral("Artist.txt"));
    ASSERT_TRUE(QFile::link(missing, toRegular));
    EXPECT_TRUE(DataFile::ensureWritable(toRegular));
    EXPECT_TRUE(DataFile::readBytes(toRegular, 100).opened);
}

TEST(BoundedRead, AFileBeyondItsLimitGivesItsStartAndSaysSo)
{
    using O = DataFile::OtherLines;
    QByteArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "\"v" + QByteArray::number(i) + "\"\r\n";
    const QByteArray commas(1024 * 1024, ',');
    struct Case {
        const char *what;
        QByteArray bytes;
        O other;
        DataFile::Limit limit;
        QStringList values;
        bool cut;
    } cases[] = {
        {"a megabyte of commas stops at the value limit",
         commas,
         O::Fields,
         {4, 1 << 30},
         {"", "", "", ""},
         true},
        {"quoted lines stop at the value limit", twenty, O::Fields, {3, 1 << 30}, {"v0", "v1", "v2"}, true},
        {"exactly the limit is no cut",
         twenty.left(5 * 6) + "\r\n  \r\n",
         O::Whole,
         {5, 1 << 30},
         {"v0", "v1", "v2", "v3", "v4"},
         false},
        // 6-byte lines: a 15-byte cap ends at the last whole line.
        {"the byte cap ends at a whole line", twenty, O::Fields, {100, 15}, {"v0", "v1"}, true},
        {"a line cut by the cap is not taken", commas, O::Fields, {100, 1000}, {}, true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AllList.dat"));
    for (const Case &c : cases) {
        writeFile(path, c.bytes);
        const DataFile::Values read = DataFile::readValues(path, c.other, c.limit);
        EXPECT_EQ(read.values, c.values) << c.what;
        EXPECT_EQ(read.cut, c.cut) << c.what;
        // The same bounds hold for bytes already in memory.
        if (c.limit.bytes >= c.bytes.size()) {
            EXPECT_EQ(DataFile::decodeValues(c.bytes, c.other, c.limit.values).values, c.values) << c.what;
        }
    }
}
