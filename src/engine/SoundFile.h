#pragma once
// The one way the engine opens a sound file for reading: regular files only.
// The open does not block (a named pipe without a writer would hold the
// engine's lock for ever) and what it opened is checked with fstat, so a
// pipe, a device, a socket or a folder is refused at once with a clear last
// error. Decoders, the content probe, the tag reader and writer and the
// converters all read through it.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace engine
{

class SoundFile
{
  public:
    // Nullopt with *error set when path cannot be opened or is not a regular
    // file. Any thread.
    static std::optional<SoundFile> open(const std::string &path, std::string *error);

    SoundFile(SoundFile &&other) noexcept;
    SoundFile &operator=(SoundFile &&other) noexcept;
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;
    ~SoundFile();

    int fd() const { return fd_; }
    // The file's length when it was opened.
    int64_t size() const { return size_; }

    // Up to count bytes at offset (fewer at the end of the file, none on an
    // error). Any thread; never moves the descriptor's own offset.
    std::vector<unsigned char> readAt(int64_t offset, size_t count) const;
    // Up to count bytes at offset into out; returns how many were read.
    size_t readInto(int64_t offset, void *out, size_t count) const;
    // Exactly count bytes at offset into out; false when the file holds fewer.
    bool readExactly(int64_t offset, void *out, size_t count) const;

    // A new descriptor of the same open file, for a library that closes what it
    // is given (libsndfile, TagLib); -1 when none can be made.
    int duplicate() const;
    // Hands the descriptor over as a stdio stream at offset 0; null on failure
    // (the descriptor is closed either way).
    FILE *releaseAsStream();

  private:
    SoundFile(int fd, int64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    int64_t size_ = 0;
};

} // namespace engine
