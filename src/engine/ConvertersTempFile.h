#pragma once
// A file being written next to its final place. It gets a hidden name in the
// target's folder (so the final rename stays on one file system) and is removed
// unless committed; the target appears only complete, or not at all.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine
{

class ConvertersTempFile
{
  public:
    enum class Replace { Never, Allowed };

    // An empty temporary file in target's folder (or in `folder` when given,
    // for a working copy that is never renamed onto the target); nullopt with
    // *error when the folder cannot be written. Any thread.
    static std::optional<ConvertersTempFile> create(const std::string &target, std::string *error,
                                                    const std::string &folder = {});

    ConvertersTempFile(ConvertersTempFile &&other) noexcept;
    ConvertersTempFile &operator=(ConvertersTempFile &&other) = delete;
    ConvertersTempFile(const ConvertersTempFile &) = delete;
    ~ConvertersTempFile(); // removes the file unless committed

    const std::string &path() const { return path_; }
    const std::string &target() const { return target_; }
    int fd() const { return fd_; }

    // Closes the descriptor (for writers that open the path themselves).
    void closeFd();
    // Flushes to disk and renames onto the target. With Replace::Never an
    // existing target is a failure and stays untouched.
    bool commit(Replace replace, std::string *error);

    // The folder that holds path: "." for a bare name, "/" for a name at the root.
    static std::string folderOf(const std::string &path);
    // Writes all bytes to fd; false on a short or failed write. Any thread.
    static bool writeAll(int fd, const void *data, size_t size);
    // Copies size bytes of path from offset to fd, telling onBytes how far it
    // got; onBytes returning false ends the copy (a failure). Any thread.
    static bool copyRange(const std::string &path, uint64_t offset, uint64_t size, int fd,
                          const std::function<bool(uint64_t)> &onBytes = {});

  private:
    ConvertersTempFile() = default;
    std::string path_;
    std::string target_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace engine
