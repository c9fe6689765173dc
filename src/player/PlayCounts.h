#pragma once
// How often each sound file was opened for play: PlayCountList in memory, in
// the order of the last count (oldest first), and CntFile.dat in the program
// folder between runs.
//
// WARNING: an entry is path + "#%$," + count, each written as one quoted line;
// changing the form loses the users' counts.
#include <QString>
#include <QStringList>

namespace common
{
class Prompts;
}

namespace player
{

class PlayCounts
{
  public:
    static inline const QString Separator = QStringLiteral("#%$,");
    // PlayCountList is a list like the song lists: at most 32767 entries.
    static constexpr int MaxEntries = 32767;

    explicit PlayCounts(const QString &programDir);

    QString filePath() const;

    // Start-up: creates CntFile.dat when missing and appends each of its lines
    // to the list, at most MaxEntries of them. False when the file cannot be
    // written (the caller shows the message and ends the program).
    bool load();
    // The last load left lines of CntFile.dat unread (the caller says so once).
    bool loadWasCut() const { return loadCut; }

    // Adds one play to the path's count, moves its entry to the end, rewrites
    // CntFile.dat and returns the new count. The entry is the one whose path is
    // exactly `path`, compared with the file system's case rule (case counts on
    // Linux). An entry whose count is not a number restarts at 0. A file that
    // cannot be written keeps its old content; the list keeps the new count.
    // With MaxEntries entries a new path takes the place of the entry counted
    // longest ago. A path that canCount refuses changes nothing; the result is
    // 1, this play.
    int CountPlay(const QString &path);
    // Whether the last CountPlay's rewrite of CntFile.dat went through (the
    // count stays in memory either way).
    bool lastSaveWorked() const { return lastSaved; }
    // Why the last save failed (an error number or DataFile::ReadInPart).
    int lastSaveFailure() const { return lastFailure; }
    // CntFile.dat holds an entry a line: a path with a line break cannot be counted.
    static bool canCount(const QString &path);

    // The stored count of the path, 0 when it has none.
    int count(const QString &path) const;

    const QStringList &PlayCountList() const { return entries; }

    // mEditPlayCountAllCrear: asks "再生回数の初期化"; on Yes empties the list.
    // CntFile.dat is rewritten only by the next counted play, so quitting
    // before one brings the old counts back. True when cleared.
    bool mEditPlayCountAllCrear(common::Prompts &prompts);
    void clear() { entries.clear(); }

    // The count label: at least three digits and "C" (7 gives 007C).
    static QString countText(int count);

  private:
    int find(const QString &path) const;

    QString dir;
    QStringList entries;
    bool loadCut = false;
    bool lastSaved = true;
    int lastFailure = 0;
};

} // namespace player
