#pragma once
// Every kind of save the program makes, as a table the crash-step and the
// full-disk tests share: the file each rewrites and the command that does it,
// with the data files a user has before it.
#include <QByteArray>
#include <QString>
#include <functional>
#include <map>

#include "ProgramFixture.h"

namespace playertest
{

struct Save {
    const char *kind;
    const char *file;
    std::function<void(Program &)> run;
    bool tells; // a failure shows the user a box (once)
    // The file lies where the user keeps such files (songs, exports), not in
    // the program folder, whose next start knows nothing of it.
    bool outsideProgramFolder() const;
};

extern const Save saves[9];

const Save *saveOf(const QString &kind);

// The folder's regular files by name, with their bytes.
std::map<QString, QByteArray> contents(const QString &dir);

// The data files as a user has them before the save, and song.wav with a tag.
void writeOldFiles(const QString &dir);

} // namespace playertest
