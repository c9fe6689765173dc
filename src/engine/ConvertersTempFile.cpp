/*
 * Writes data under a temporary name and gives it the target's name only at the end. create()
 * makes the file, and the object it returns owns both the name and the descriptor. The caller
 * fills it through the descriptor, with writeAll or copyRange, or by path after closeFd, and then
 * calls commit. Until commit succeeds committed_ stays false and the destructor unlinks the file,
 * so an early return on an error cleans up by itself.
 */
#include "ConvertersTempFile.h"
#include "EngineInternal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SoundFile.h"

namespace engine
{

namespace
{

std::string baseOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string &path)
{
    // lstat does not follow links, so a symbolic link whose own target is gone still counts as an
    // existing name.
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

std::optional<ConvertersTempFile> ConvertersTempFile::create(const std::string &target, std::string *error,
                                                             const std::string &in)
{
    const std::string folder = in.empty() ? folderOf(target) : in;
    // Hidden, and short enough to stay within a file name's 255 bytes.
    std::string pattern = folder + "/." + baseOf(target).substr(0, 160) + ".XXXXXX";
    // mkstemp writes the chosen letters over the six X's in place, so it needs a writable buffer
    // that ends in a NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = systemFailure("Cannot write in the folder " + folder, errno, kOnFolder);
        return std::nullopt;
    }
    ConvertersTempFile file;
    file.path_ = name.data();
    file.target_ = target;
    file.fd_ = fd;
    // mkstemp makes the file 0600; a finished file gets the usual bits.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one is put back at once. With a mask of
    // 022 the file gets 0666 & ~022 = 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return file;
}

ConvertersTempFile::ConvertersTempFile(ConvertersTempFile &&other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), fd_(other.fd_),
      committed_(other.committed_)
{
    // With -1 here the other object's closeFd does nothing, so the descriptor is closed once, by
    // its new owner.
    other.fd_ = -1;
    other.committed_ = true; // the moved-from object owns nothing
}

ConvertersTempFile::~ConvertersTempFile()
{
    closeFd();
    if (!committed_ && !path_.empty())
        unlink(path_.c_str());
}

void ConvertersTempFile::closeFd()
{
    if (fd_ >= 0)
        close(fd_);
    // Makes a second call harmless: commit and the destructor both come through here, perhaps
    // after the caller did.
    fd_ = -1;
}

std::string ConvertersTempFile::folderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool ConvertersTempFile::commit(Replace replace, std::string *error)
{
    closeFd();
    // The descriptor may have been closed long ago by a writer that used the path, so the file is
    // opened afresh; fsync flushes the file's data whichever descriptor wrote it. It must come
    // before the rename, or a power cut could leave the final name on incomplete data.
    int fd = open(path_.c_str(), O_RDONLY);
    const bool synced = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    if (!synced) {
        *error = systemFailure("Cannot write the file " + target_, errno, kOnFile);
        return false;
    }
    if (replace == Replace::Allowed) {
        if (rename(path_.c_str(), target_.c_str()) != 0) {
            *error = systemFailure("Cannot replace the file " + target_, errno, kOnFolder);
            return false;
        }
        committed_ = true;
        return true;
    }
    // Never overwrite: the kernel refuses atomically when the target exists.
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
        committed_ = true;
        return true;
    }
    if (errno == EEXIST) {
        *error = "The file " + target_ + " already exists.";
        return false;
    }
    // File systems without the no-replace rename: a hard link fails on an
    // existing name just the same; without links, check then rename.
    if (errno == EINVAL || errno == ENOSYS) {
        if (link(path_.c_str(), target_.c_str()) == 0) {
            // After link the file has two names; dropping the temporary one leaves just the
            // target.
            unlink(path_.c_str());
            committed_ = true;
            return true;
        }
        if (errno != EEXIST && !exists(target_) && rename(path_.c_str(), target_.c_str()) == 0) {
            committed_ = true;
            return true;
        }
        if (errno == EEXIST || exists(target_)) {
            *error = "The file " + target_ + " already exists.";
            return false;
        }
    }
    *error = systemFailure("Cannot create the file " + target_, errno, kOnFolder);
    return false;
}

bool ConvertersTempFile::writeAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    // A false result leaves errno telling why (0: the file took no more).
    errno = 0;
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write may take fewer bytes than asked, so the next round goes on from where it stopped.
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ConvertersTempFile::copyRange(const std::string &path, uint64_t offset, uint64_t size, int fd,
                                   const std::function<bool(uint64_t)> &onBytes)
{
    uint64_t done = 0;
    std::string ignored;
    const std::optional<SoundFile> in = SoundFile::open(path, &ignored);
    if (!in)
        return false;
    std::vector<char> buffer(1 << 16);
    while (size > 0) {
        // Goes in pieces of at most 65536 bytes: 150000 bytes are copied as 65536, 65536 and
        // 18928. A failure part way leaves the earlier pieces in fd.
        const auto n = static_cast<size_t>(std::min<uint64_t>(size, buffer.size()));
        if (!in->readExactly(static_cast<int64_t>(offset + done), buffer.data(), n) ||
            !writeAll(fd, buffer.data(), n))
            return false;
        size -= static_cast<uint64_t>(n);
        done += static_cast<uint64_t>(n);
        if (onBytes && !onBytes(done))
            return false;
    }
    return true;
}

} // namespace engine
