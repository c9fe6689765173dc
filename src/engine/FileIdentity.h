#pragma once
// Rewriting a song without making it another file: the owner, the permission
// bits and the extended attributes stay, and where a rename would split hard
// links or the folder takes no new file, the new content is written into the
// file itself, so its inode and every name it has stay too.
#include <string>

namespace engine
{

class FileIdentity
{
  public:
    // Whether the file can be replaced by a renamed copy without anyone
    // seeing another file: it has one name, its folder takes new files, and
    // the copy can be given its owner. Any thread.
    static bool replaceableByCopy(const std::string &path);
    // Gives the open copy the owner, permission bits and extended attributes
    // of path; false when any of them could not be given. Any thread.
    static bool copyTo(const std::string &path, int copyFd);
    // Writes the bytes of source into target where it is: room for a longer
    // content is taken first (a full disk leaves the target whole), then the
    // bytes, the length and a sync. Any thread.
    static bool writeInto(const std::string &source, const std::string &target, std::string *error);
    // The folder for a working copy that is never renamed into place: the
    // temporary folder ($TMPDIR, else /tmp).
    static std::string scratchFolder();
};

} // namespace engine
