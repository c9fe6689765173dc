#pragma once
// Creating and deleting genre lists: the frame "Song Listのジャンル作成" of the
// Properties dialog (Text2, Command3 "追加", Combo1, Command4 "削除"). The
// genres themselves are the song list's (its selector's items from index 3
// on); the dialog's Combo1 shows the same view names, so the two selectors
// cannot differ. GenreList.dat holds the names, one quoted line each, and
// every genre has its list file "CList" + name + ".dat" in the program folder.
//
// A genre that shows exists on disk: a create makes the list file first, then
// rewrites GenreList.dat, and only then shows the name; a delete rewrites
// GenreList.dat first and removes the file last.
#include <QObject>
#include <QString>

namespace common
{
class Prompts;
}

namespace songlist
{

class SongList;

// What the frame shows.
struct GenreFrameDisplay {
    QString text2;                // the new genre's name as typed
    bool command3Enabled = false; // "追加": while Text2 is not empty
    int combo1Index = 0;          // the dialog's selector, "全てのジャンル" at first
    bool command4Enabled = false; // "削除": while a genre (index 3 and up) is selected
    bool operator==(const GenreFrameDisplay &) const = default;
};

class GenreLists : public QObject
{
    Q_OBJECT
  public:
    // Why a new genre name is refused.
    enum class NameProblem {
        None,
        Empty,         // nothing but blanks
        ForbiddenChar, // \ / : * ? " < > |
        ControlChar,   // a line break, a tab...
        FixedView,     // the name of one of the three fixed views
        Existing,      // an existing genre's name, letter case ignored
        TooLong,       // "CList" + name + ".dat" longer than a file name can be
        TooMany,       // the selectors hold as many items as they can
    };
    // The longest file name, in bytes.
    static constexpr int MaxFileNameBytes = 255;

    GenreLists(SongList &songs, common::Prompts &prompts, QObject *parent = nullptr);

    const GenreFrameDisplay &display() const { return shown; }

    // Text2 Change.
    void setText2(const QString &text);
    // The dialog's Combo1 Click.
    void selectView(int index);
    // Command3 "追加": the name in Text2 (blanks at its ends dropped) becomes
    // the last genre, after a confirmation. False when nothing was created.
    bool createGenre();
    // Command4 "削除": the genre selected in the dialog's Combo1 is removed
    // with its list file, after a confirmation, while the Song List shows
    // "全てのジャンル". False when nothing was deleted.
    bool deleteGenre();

    // The reason `name` cannot become a new genre beside the current ones.
    NameProblem problemWith(const QString &name) const;
    // The genre's list file in the program folder: "CList" + name + ".dat".
    // WARNING: stored genres are found by this name.
    static QString listFileName(const QString &name);
    // The name can be part of a file name in the program folder: no
    // separator, no character refused above, not too long. A genre loaded
    // from a hand-edited GenreList.dat that fails this names no file.
    static bool namesFile(const QString &name);

  signals:
    void displayChanged();

  private:
    void setDisplay(const GenreFrameDisplay &next);
    void refuse(NameProblem problem, const QString &name);
    void cannotWrite(const QString &title, const QStringList &lines);
    QString genreListFile() const;
    // Rewrites GenreList.dat with the names; 0 when saved, else why not (an
    // error number, or DataFile::ReadInPart when the user kept the file).
    int saveGenreNames(const QStringList &names);

    SongList &songs;
    common::Prompts &prompts;
    GenreFrameDisplay shown;
};

} // namespace songlist
