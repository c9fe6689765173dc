/* Preloaded into a child that saves: stops the process dead (SIGKILL, as a
 * crash or a power cut would) at one step of the writes into one folder.
 *   CRASHSTEP_DIR      the folder whose files count (absolute)
 *   CRASHSTEP_AT_CALL  N: killed just before the N-th counted call
 *   CRASHSTEP_AT_BYTE  K: killed once K bytes have gone into the folder's files
 *                      (the write that crosses K writes only up to it)
 *   CRASHSTEP_REPORT   a file that crashstep_disarm() writes "calls bytes" to
 * Counted calls: every write into a file of the folder (write, pwrite, writev,
 * fwrite), every sync of one or of the folder itself, every rename, link,
 * unlink and truncation in it. Nothing counts until the child calls
 * crashstep_arm(), so its start-up is not cut. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static atomic_int armed;
static atomic_long calls;
static atomic_long bytes;
static long atCall = -1;
static long atByte = -1;
static char folder[4096];
static size_t folderLength;

void crashstep_arm(void)
{
    const char *dir = getenv("CRASHSTEP_DIR");
    const char *call = getenv("CRASHSTEP_AT_CALL");
    const char *byte = getenv("CRASHSTEP_AT_BYTE");
    if (!dir || strlen(dir) >= sizeof folder)
        return;
    strcpy(folder, dir);
    folderLength = strlen(folder);
    while (folderLength > 1 && folder[folderLength - 1] == '/')
        folder[--folderLength] = '\0';
    atCall = call && *call ? atol(call) : -1;
    atByte = byte && *byte ? atol(byte) : -1;
    atomic_store(&calls, 0);
    atomic_store(&bytes, 0);
    atomic_store(&armed, 1);
}

void crashstep_disarm(void)
{
    atomic_store(&armed, 0);
    const char *report = getenv("CRASHSTEP_REPORT");
    if (report) {
        FILE *f = fopen(report, "w");
        if (f) {
            fprintf(f, "%ld %ld\n", atomic_load(&calls), atomic_load(&bytes));
            fclose(f);
        }
    }
}

static void die(void)
{
    kill(getpid(), SIGKILL);
    for (;;)
        pause();
}

static int inFolder(const char *path)
{
    char absolute[8192];
    if (!path)
        return 0;
    if (path[0] != '/') {
        if (!getcwd(absolute, sizeof absolute / 2))
            return 0;
        strncat(absolute, "/", sizeof absolute - strlen(absolute) - 1);
        strncat(absolute, path, sizeof absolute - strlen(absolute) - 1);
        path = absolute;
    }
    return strncmp(path, folder, folderLength) == 0 &&
           (path[folderLength] == '/' || path[folderLength] == '\0');
}

static int fdInFolder(int fd)
{
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return inFolder(target);
}

/* A counted call: dies first when it is the chosen one. */
static int step(int counted)
{
    if (!counted || !atomic_load(&armed))
        return 0;
    const long n = atomic_fetch_add(&calls, 1) + 1;
    if (atCall > 0 && n >= atCall)
        die();
    return 1;
}

/* How many of `size` bytes a counted write may pass before the chosen byte;
 * dies after writing them when the write crosses it. */
static size_t room(size_t size)
{
    if (atByte < 0)
        return size;
    const long before = atomic_load(&bytes);
    return before + (long)size <= atByte ? size : (size_t)(atByte > before ? atByte - before : 0);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t write(int fd, const void *data, size_t size)
{
    if (!step(atomic_load(&armed) && fdInFolder(fd)))
        return REAL(write)(fd, data, size);
    const size_t allowed = room(size);
    const ssize_t done = allowed > 0 ? REAL(write)(fd, data, allowed) : 0;
    if (done > 0)
        atomic_fetch_add(&bytes, done);
    if (allowed < size)
        die();
    return done;
}

ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    if (!step(atomic_load(&armed) && fdInFolder(fd)))
        return REAL(pwrite)(fd, data, size, offset);
    const size_t allowed = room(size);
    const ssize_t done = allowed > 0 ? REAL(pwrite)(fd, data, allowed, offset) : 0;
    if (done > 0)
        atomic_fetch_add(&bytes, done);
    if (allowed < size)
        die();
    return done;
}

ssize_t pwrite64(int fd, const void *data, size_t size, off_t offset)
{
    return pwrite(fd, data, size, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int count)
{
    if (!step(atomic_load(&armed) && fdInFolder(fd)))
        return REAL(writev)(fd, iov, count);
    ssize_t total = 0;
    for (int i = 0; i < count; ++i) {
        const size_t allowed = room(iov[i].iov_len);
        const ssize_t done = allowed > 0 ? REAL(write)(fd, iov[i].iov_base, allowed) : 0;
        if (done > 0) {
            atomic_fetch_add(&bytes, done);
            total += done;
        }
        if (allowed < iov[i].iov_len)
            die();
    }
    return total;
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    if (!step(atomic_load(&armed) && fdInFolder(fileno(stream))))
        return REAL(fwrite)(data, size, count, stream);
    const size_t wanted = size * count;
    const size_t allowed = room(wanted);
    const size_t done = allowed > 0 ? REAL(fwrite)(data, 1, allowed, stream) : 0;
    atomic_fetch_add(&bytes, (long)done);
    if (allowed < wanted) {
        fflush(stream); /* what reached the file before the end */
        die();
    }
    return size ? done / size : 0;
}

int fsync(int fd)
{
    step(atomic_load(&armed) && fdInFolder(fd));
    return REAL(fsync)(fd);
}

int fdatasync(int fd)
{
    step(atomic_load(&armed) && fdInFolder(fd));
    return REAL(fdatasync)(fd);
}

int ftruncate(int fd, off_t length)
{
    step(atomic_load(&armed) && fdInFolder(fd));
    return REAL(ftruncate)(fd, length);
}

int rename(const char *from, const char *to)
{
    step(atomic_load(&armed) && (inFolder(from) || inFolder(to)));
    return REAL(rename)(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    step(atomic_load(&armed) && (inFolder(from) || inFolder(to)));
    return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned flags)
{
    step(atomic_load(&armed) && (inFolder(from) || inFolder(to)));
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    step(atomic_load(&armed) && inFolder(to));
    return REAL(linkat)(fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    step(atomic_load(&armed) && inFolder(to));
    return REAL(link)(from, to);
}

int unlink(const char *path)
{
    step(atomic_load(&armed) && inFolder(path));
    return REAL(unlink)(path);
}
