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
    // What the user did before (opened a genre's view): run where the save is
    // not cut and the disk has room.
    std::function<void(Program &)> prepare = {};
    // A file the save makes (a new genre's empty list file) or removes (a
    // deleted genre's, songs and all) beside its own, in UTF-8. It is there
    // whenever the saved file names it, and holds what it held, or nothing
    // when new.
    const char *beside = nullptr;
    // The file lies where the user keeps such files (songs, exports), not in
    // the program folder, whose next start knows nothing of it.
    bool outsideProgramFolder() const;
    QString besideFile() const { return beside ? QString::fromUtf8(beside) : QString(); }
};

extern const Save saves[12];

const Save *saveOf(const QString &kind);

// The folder's regular files by name, with their bytes.
std::map<QString, QByteArray> contents(const QString &dir);

// The data files as a user has them before the save, and song.wav with a tag.
void writeOldFiles(const QString &dir);

} // namespace playertest
