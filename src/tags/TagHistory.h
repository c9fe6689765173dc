#pragma once
// One history of the tag editor (the artist box's list, Artist.txt; the album
// box's list, Album.txt): most recent first, no two entries equal when letter
// case is ignored, no limit on their number.
//
// WARNING: the file holds one entry per line, written as a quoted line; a line
// that begins and ends with a double quote reads back as the text between
// them, any other line (older files) as the whole line. Changing this breaks
// the users' histories.
#include <QString>
#include <QStringList>

namespace tags
{

class TagHistory
{
  public:
    explicit TagHistory(const QString &filePath) : path(filePath) {}

    QString filePath() const { return path; }
    const QStringList &entries() const { return items; }

    // Start-up: creates a missing file empty and appends its entries in file
    // order. False when the file cannot be written.
    bool load();
    // The history rule for the text typed in the box: an empty text changes
    // nothing; an entry equal to it ignoring letter case moves to the top with
    // its stored spelling; else the text goes on top. A text holding a line
    // break is not kept.
    void add(const QString &text);
    // Every entry, atomically; false when the file cannot be written (the old
    // file stays whole).
    // failure: why not, as DataFile::writeBytes gives it.
    bool save(int *failure = nullptr) const;
    void clear() { items.clear(); }

  private:
    QString path;
    QStringList items;
};

} // namespace tags
