// Paths that are no sound file (a named pipe, a device, a folder, a socket) and
// an MP3 behind a lying ID3v2 size, through every call that takes a path.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <cstring>
#include <functional>

#include "PlaybackHelpers.h"
#include "RealFiles.h"

namespace enginetest
{
namespace
{

// A listening Unix socket at path, closed with the object.
struct Socket {
    explicit Socket(const std::string &path) : fd(socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        bound =
            fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && listen(fd, 1) == 0;
    }
    ~Socket()
    {
        if (fd >= 0)
            close(fd);
    }
    int fd;
    bool bound = false;
};

// Each call must come back at once with not-OK: a pipe without a writer would
// block an open for ever (the test's timeout catches a hang).
TEST_F(EngineTest, PathsThatAreNoRegularFileAreRefusedAtOnce)
{
    const std::string fifo = path("pipe.mp3");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = path("x.mp3");
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder)));
    // sun_path is short: the socket lives in a short folder of its own.
    QTemporaryDir shortDir(QStringLiteral("/tmp/lrd-XXXXXX"));
    const std::string socketPath = shortDir.filePath(QStringLiteral("s.mp3")).toStdString();
    Socket listening(socketPath);
    ASSERT_TRUE(listening.bound);

    const struct {
        const char *what;
        std::string path;
    } paths[] = {
        {"a named pipe", fifo}, {"a device", "/dev/zero"}, {"a folder", folder}, {"a socket", socketPath}};
    TagInfo tag{};
    std::strcpy(tag.Title, "title");
    const struct {
        const char *name;
        std::function<int(const char *)> call;
    } calls[] = {
        {"open",
         [](const char *p) {
             TrackInfo info{};
             return vbmp3_open(p, &info);
         }},
        {"tag read", [&](const char *p) { return vbmp3_getFileTagInfoEX(p, &tag); }},
        {"tag write", [&](const char *p) { return vbmp3_setTagInfoEX(p, &tag, 1, 1); }},
        {"changeRmp", [](const char *p) { return vbmp3_changeRmp(p); }},
        {"changeMp3", [](const char *p) { return vbmp3_changeMp3(p); }},
        {"encodeOpen",
         [](const char *p) {
             int s[4] = {};
             return vbmp3_encodeOpen(p, s);
         }},
    };
    for (const auto &p : paths) {
        for (const auto &c : calls) {
            EXPECT_FALSE(ok(c.call(p.path.c_str()))) << c.name << " of " << p.what;
            EXPECT_NE(lastError().find(std::string("This is ") + p.what), std::string::npos)
                << c.name << " of " << p.what << ": " << lastError();
        }
    }
    // Nothing was made beside them, and the pipe is still a pipe.
    struct stat st;
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("pipe.rmp"))));
}

// An MP3 whose ID3v2 tag claims 256 MB: the player plays it, and its tag is
// read, rewritten and carried into RMP with the same audio bytes.
TEST_F(EngineTest, AnMp3BehindALyingTagSizeKeepsItsTagAndItsAudio)
{
    std::string tag = id3v2Tag(3, 0, id3v2TextFrame(3, "TIT2", "Lying") + id3v2TextFrame(3, "TPE1", "Size"));
    std::memset(&tag[6], 0x7F, 4); // 2^28 - 1 bytes
    const std::string &audio = stream("cbr");
    const std::string mp3 = path("lying.mp3");
    ASSERT_TRUE(writeBytes(mp3, tag + audio));
    TrackInfo info{};
    ASSERT_TRUE(ok(vbmp3_open(mp3.c_str(), &info))) << lastError();
    const int total = vbmp3_getTotalSamples();
    vbmp3_close();

    TagInfo read{};
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(mp3.c_str(), &read))) << lastError();
    EXPECT_STREQ(read.Title, "Lying");
    EXPECT_STREQ(read.Artist, "Size");

    std::strcpy(read.Title, "Written");
    ASSERT_TRUE(ok(vbmp3_setTagInfoEX(mp3.c_str(), &read, 1, 1))) << lastError();
    const std::string written = readBytes(mp3);
    EXPECT_NE(written.find(audio), std::string::npos) << "the audio survives the tag write whole";
    TagInfo again{};
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(mp3.c_str(), &again)));
    EXPECT_STREQ(again.Title, "Written");
    EXPECT_STREQ(again.Artist, "Size");
    ASSERT_TRUE(ok(vbmp3_open(mp3.c_str(), &info)));
    EXPECT_EQ(vbmp3_getTotalSamples(), total);
    vbmp3_close();

    // The same kind of file converted to RMP: its data chunk is the audio.
    const std::string other = path("lying2.mp3");
    ASSERT_TRUE(writeBytes(other, tag + audio));
    ASSERT_TRUE(ok(vbmp3_changeRmp(other.c_str()))) << lastError();
    int percent = 0;
    for (int i = 0; i < 2000 && vbmp3_getConvertState(&percent) == 1; ++i)
        usleep(5000);
    ASSERT_EQ(vbmp3_getConvertState(&percent), 2) << lastError();
    const std::string rmp = path("lying2.rmp");
    EXPECT_NE(readBytes(rmp).find("data" + le32(static_cast<unsigned>(audio.size())) + audio),
              std::string::npos);
    TagInfo rmpTag{};
    ASSERT_TRUE(ok(vbmp3_getFileTagInfoEX(rmp.c_str(), &rmpTag)));
    EXPECT_STREQ(rmpTag.Title, "Lying");
    ASSERT_TRUE(ok(vbmp3_open(rmp.c_str(), &info)));
    EXPECT_EQ(vbmp3_getTotalSamples(), total);
}

} // namespace
} // namespace enginetest
