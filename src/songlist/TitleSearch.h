#pragma once
// The title search of the Song List window and its history (Combo2's items,
// most recent first), kept in Title.txt in the program folder.
#include <QObject>
#include <QString>
#include <QStringList>

namespace songlist
{

class SongList;

class TitleSearch : public QObject
{
    Q_OBJECT
  public:
    enum class Match { Prefix, Whole }; // Option1 / Option2

    explicit TitleSearch(SongList &list);

    // Start-up: reads Title.txt. False when the file cannot be written (the
    // caller shows the message and ends the program).
    bool load();
    const QStringList &history() const { return items; }

    // Command10: searches the names from the entry after the selection, wrapping
    // round to the selection itself; selects what it found (or nothing) and
    // updates the history. Returns the found index or -1.
    int search(const QString &text, Match match);

    // Empties the history and Title.txt ("曲名検索の履歴を消去"). False when
    // the file could not be emptied (the caller tells the user).
    bool clearHistory();

    // The wrap-around search alone: the first name after `start` (then from the
    // top up to and including `start`) that begins with / equals text, ignoring
    // letter case; -1 when none.
    static int find(const QStringList &names, const QString &text, int start, Match match);

  signals:
    void historyChanged();

  private:
    void updateHistory(const QString &text);
    bool save();

    SongList &songs;
    QStringList items;
};

} // namespace songlist
