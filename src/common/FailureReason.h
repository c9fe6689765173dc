#pragma once
// The one table of why a file could not be read or written, in the program's
// Japanese: the system's error numbers (errno), told apart by whether the
// failing call worked on the file itself or on its folder (a read-only folder
// is not a read-only file), then the engine's own failures by the sentence
// the engine gives (vbmp3_getLastError). Tag writes, conversions and saves
// all take their reason from here, so no box shows the engine's English.
#include <QString>
#include <QStringList>

namespace common
{

class FailureReason
{
  public:
    // What the failing call worked on: writing the file, the folder that
    // holds it (making, renaming or removing a name there), or reading the file.
    enum class On : quint8 { File, Folder, Reading };
    struct SystemError {
        int error = 0; // errno; 0 for none
        On on = On::File;
    };

    // The reason for a system error number; empty for 0 and for a number the
    // table does not hold.
    static QString ofSystemError(int error, On on);
    static QString ofSystemError(SystemError e) { return ofSystemError(e.error, e.on); }

    // The reason for an engine sentence; `otherwise` when no entry matches
    // (letter case ignored). A number in the sentence (a sample rate, a
    // channel count) is carried into the reason. The paths the sentence may
    // name are left out of the match, so a file called "read-only.wav" is
    // not taken for a read-only file.
    static QString ofSentence(const QString &sentence, const QString &otherwise,
                              const QStringList &paths = {});

    // An engine failure (Engine::Result): the system error it noted when
    // there is one the table holds, else its sentence (as ofSentence).
    static QString ofEngine(SystemError noted, const QString &sentence, const QString &otherwise,
                            const QStringList &paths = {});

    // Why a new file at path (written whole beside it and renamed over it)
    // cannot be written now, found by looking at the folder and the file
    // after a write failed: ENAMETOOLONG, ENOENT / ENOTDIR / EACCES / EROFS on
    // the folder, EISDIR / EACCES on the file, ENOSPC when the disk has less
    // room than `bytes` (and a block) left. {0} when nothing there explains it.
    static SystemError probeWrite(const QString &path, qint64 bytes = 0);
    // For a save that failed: the probe's reason, else `otherwise`.
    static QString ofWrite(const QString &path, const QString &otherwise, qint64 bytes = 0);
};

} // namespace common
