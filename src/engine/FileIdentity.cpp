/*
 * Helps replace a file's content while keeping what identifies it. replaceableByCopy tells whether
 * a renamed copy would do; copyTo then dresses that copy with the original's owner, mode and
 * attributes, while writeInto overwrites the existing file in place. The functions share no state,
 * and the choice between the two ways is the caller's.
 */
#include "FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ConvertersTempFile.h"
#include "SoundFile.h"

namespace engine
{

namespace
{

// The names of the file's extended attributes, NUL-separated; false when they
// cannot be listed (none at all on a file system without them is fine).
bool attributeNames(const std::string &path, std::vector<char> &names)
{
    // The list can grow between asking for its size and reading it; ERANGE reports that, and the
    // loop asks again.
    for (;;) {
        const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP;
        }
        names.resize(static_cast<size_t>(size));
        if (size == 0)
            return true;
        const ssize_t got = llistxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

} // namespace

bool FileIdentity::replaceableByCopy(const std::string &path)
{
    // A second hard link would go on naming the old content after a rename, so only a link count
    // of 1 passes.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || st.st_nlink != 1)
        return false;
    if (access(ConvertersTempFile::folderOf(path).c_str(), W_OK | X_OK) != 0)
        return false;
    // Only root can give a file another owner.
    return geteuid() == 0 || (st.st_uid == geteuid() && st.st_gid == getegid());
}

bool FileIdentity::copyTo(const std::string &path, int copyFd)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    // A failed owner or mode change is remembered while the rest is still attempted; a failed
    // attribute returns at once.
    bool kept = true;
    if (st.st_uid != geteuid() || st.st_gid != getegid())
        kept = fchown(copyFd, st.st_uid, st.st_gid) == 0;
    // After the owner: a change of owner clears the set-id bits.
    kept = fchmod(copyFd, st.st_mode & 07777) == 0 && kept;
    std::vector<char> names;
    if (!attributeNames(path, names))
        return false;
    std::vector<char> value;
    // Steps over each name and its NUL: for "user.a" the next name starts 7 bytes on.
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char *name = names.data() + at;
        const ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = lgetxattr(path.c_str(), name, value.data(), value.size());
        if (got < 0 || fsetxattr(copyFd, name, value.data(), static_cast<size_t>(got), 0) != 0)
            return false;
    }
    return kept;
}

bool FileIdentity::writeInto(const std::string &source, const std::string &target, std::string *error)
{
    std::string ignored;
    const std::optional<SoundFile> in = SoundFile::open(source, &ignored);
    if (!in) {
        *error = "Cannot copy the file.";
        return false;
    }
    // Opened without O_TRUNC, so the old content survives until room is secured. O_NOFOLLOW
    // refuses a target that is itself a symbolic link.
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        *error = "Cannot write the file " + target + ": " + std::strerror(errno) + ".";
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const int64_t size = in->size();
    // Only a longer content needs room. A file system without fallocate is let through, and a lack
    // of space then shows while copying.
    if (ok && size > st.st_size && fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        ok = false;
    // Truncation follows the copy to cut off an old tail: 3000 bytes over 5000 leave 3000.
    ok = ok && lseek(fd, 0, SEEK_SET) == 0 && ConvertersTempFile::copyRange(source, 0, uint64_t(size), fd) &&
         ftruncate(fd, size) == 0 && fsync(fd) == 0;
    // Built before close, which could change errno.
    if (!ok)
        *error = "Cannot write the file " + target + ": " + std::strerror(errno) + ".";
    close(fd);
    return ok;
}

std::string FileIdentity::scratchFolder()
{
    // A relative TMPDIR is ignored, as it would depend on the working directory.
    const char *tmp = std::getenv("TMPDIR");
    return tmp && *tmp == '/' ? std::string(tmp) : std::string("/tmp");
}

} // namespace engine
