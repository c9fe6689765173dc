#include "SoundFile.h"
#include "EngineInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine
{

namespace
{

// What a path that is not a regular file is, for the message.
const char *kindName(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string notASoundFile(const std::string &path, mode_t mode)
{
    return "This is " + std::string(kindName(mode)) + ", not a sound file: " + path;
}

} // namespace

std::optional<SoundFile> SoundFile::open(const std::string &path, std::string *error)
{
    // What the name is, before it is opened: a device, a FIFO or a folder is
    // refused unopened (opening a device can have effects of its own, and a
    // FIFO's writer would see a reader come and go).
    struct stat named;
    if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        *error = notASoundFile(path, named.st_mode);
        return std::nullopt;
    }
    // O_NONBLOCK: should the name have changed since, opening a FIFO without
    // a writer (or a device that waits) returns at once instead of waiting;
    // fstat then tells what it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int openErrno = errno;
        struct stat st;
        // A socket cannot be opened at all (ENXIO): say what it is all the same.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            *error = notASoundFile(path, st.st_mode);
        else {
            *error = "The file cannot be opened (" + std::string(std::strerror(openErrno)) + "): " + path;
            noteSystemError(*error, openErrno, kOnReading);
        }
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = notASoundFile(path, st.st_mode);
        ::close(fd);
        return std::nullopt;
    }
    // A regular file never blocks; reads go on as usual from here.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return SoundFile(fd, static_cast<int64_t>(st.st_size));
}

SoundFile::SoundFile(SoundFile &&other) noexcept : fd_(other.fd_), size_(other.size_)
{
    other.fd_ = -1;
}

SoundFile &SoundFile::operator=(SoundFile &&other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        size_ = other.size_;
        other.fd_ = -1;
    }
    return *this;
}

SoundFile::~SoundFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::vector<unsigned char> SoundFile::readAt(int64_t offset, size_t count) const
{
    std::vector<unsigned char> out;
    if (offset < 0 || offset >= size_)
        return out;
    out.resize(static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size_ - offset)));
    out.resize(readInto(offset, out.data(), out.size()));
    return out;
}

size_t SoundFile::readInto(int64_t offset, void *out, size_t count) const
{
    auto *p = static_cast<unsigned char *>(out);
    size_t got = 0;
    while (got < count && offset >= 0) {
        const ssize_t n = ::pread(fd_, p + got, count - got, offset + static_cast<int64_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

bool SoundFile::readExactly(int64_t offset, void *out, size_t count) const
{
    return readInto(offset, out, count) == count;
}

int SoundFile::duplicate() const
{
    return fd_ >= 0 ? ::fcntl(fd_, F_DUPFD_CLOEXEC, 0) : -1;
}

FILE *SoundFile::releaseAsStream()
{
    const int fd = fd_;
    fd_ = -1;
    if (fd < 0)
        return nullptr;
    ::lseek(fd, 0, SEEK_SET);
    FILE *f = ::fdopen(fd, "rb");
    if (!f)
        ::close(fd);
    return f;
}

} // namespace engine
