#pragma once
// The program's one in-memory song list: the entries of the current view
// (List1 names, List2 paths, always the same length), its selection, the views
// and their list files, and the Song List window's editing commands. The window
// copies the display record and forwards its events here; the main window's
// sequencing walks the same list through SelectEntry.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "songlist/SongEntry.h"
#include "songlist/TitleSearch.h"

namespace common
{
class Engine;
class Prompts;
class Shell;
} // namespace common

namespace songlist
{

// What the Song List window shows besides the list itself.
struct SongListDisplay {
    QString label1 = QStringLiteral("0000/0000"); // position counter; Label13 of the main window copies it
    QString label2;                               // path strip: the selected full path
    QString list1ToolTip;                         // the selected file's tag artist
    bool command1Enabled = true;                  // "曲の追加..."  (off in the recent-songs view)
    bool command2Enabled = true;                  // "&Folder..."   (off in the recent-songs view)
    bool command6Enabled = false;                 // "再生"  while an entry is selected
    bool command11Enabled = false;                // "Cop"   while an entry is selected
    bool command12Enabled = false;                // "Pri"   after the first copy outside the recent view
};

class SongList : public QObject
{
    Q_OBJECT
  public:
    // The fixed views, Combo1 items 0..2; genres follow from index 3.
    enum View { AllSongs = 0, FolderView = 1, RecentSongs = 2, FirstGenre = 3 };
    // Indices and counts are 16-bit signed in the stored forms.
    static constexpr int MaxEntries = 32767;
    // The genre names, one a line, in the program folder.
    static inline const QString GenreListFile = QStringLiteral("GenreList.dat");

    // prompts and shell must outlive the list; engine may be null (no tag tooltips).
    SongList(const QString &programDir, common::Prompts &prompts, common::Shell &shell,
             const common::Engine *engine = nullptr, QObject *parent = nullptr);

    QString programDir() const { return dir; }

    // --- the entries of the current view
    const QList<SongEntry> &entries() const { return list; }
    int count() const { return int(list.size()); }
    QStringList names() const; // List1
    QStringList paths() const; // List2
    int selectedIndex() const { return selected; }
    // List2's selected item; empty when nothing is selected.
    QString selectedPath() const;
    // Chooses entry i (-1: none) and runs the selection behaviour: Play/copy
    // enabling, path strip, position counter, tag tooltip.
    void SelectEntry(int i);

    const SongListDisplay &display() const { return shown; }
    // Grows each time the list is loaded whole (start-up, a view change, a
    // clear): the window shows a newly loaded list from its top, and keeps its
    // place through the edits of one loaded list.
    int listLoads() const { return loads; }
    QString counterText() const { return shown.label1; }

    // --- views
    // Combo1's items: the three fixed views, then the genre names.
    QStringList viewNames() const;
    const QStringList &genreNames() const { return genres; }
    void setGenreNames(const QStringList &names);
    int GenreViewIndex() const { return viewIndex; }
    QString GenreViewName() const { return viewName; }
    // The list file of a view in the program folder; empty when a genre name
    // cannot name a file there.
    QString viewFilePath(int index, const QString &name) const;

    // Start-up: reads AllList.dat into the list. False when the file cannot be
    // written (the caller shows the message and ends the program).
    bool LoadAllSongs();
    // Start-up: GenreList.dat into the genre names. False when it cannot be written.
    bool loadGenreNames();
    // Combo1 Click: saves the view in memory, loads the picked one. False when
    // the view in memory could not be saved; then nothing changes.
    bool changeView(int index);
    // Writes the entries to the file named by GenreViewIndex/GenreViewName.
    bool SaveCurrentView();
    // mViewUpdate (F5): saves the view, then reads it again from its file; the
    // selection stays where it was. False, with the message, when the file
    // cannot be written: then nothing changes.
    bool refreshView();
    // Appends the pair to His30List.dat, keeping the newest 30 (failures ignored).
    void RecordRecentSong(const QString &name, const QString &path);

    // --- the window's commands
    void addSongs();                                     // Command1
    void addFolder();                                    // Command2
    void deleteSelected();                               // Command3
    void clearAll();                                     // Command4 (asks first)
    void moveUp();                                       // Command7
    void moveDown();                                     // Command8
    void copySelected();                                 // Command11
    void paste();                                        // Command12
    void dropFiles(const QStringList &localPathsOrUrls); // List1 drop: paths or file: URLs
    void dropUrls(const QList<QUrl> &urls);              // List1 drop from QMimeData::urls()
    void playSelected();                                 // Command6: play, save, hide
    void mainScreen();                                   // Command9 and the close box: save, hide
    void openSelectedFolder();                           // Label2 / Picture1 double-click
    // Appends one entry at the end (the main window's automatic list addition).
    // False when the list is full or the entry cannot be stored.
    bool appendEntry(const SongEntry &entry);
    // Appends the entries at the end in one step (files given from outside);
    // as many as fit, with the "full" warning for the rest. The count taken.
    // The entries must be storable (keepStorable).
    int appendEntries(const QList<SongEntry> &entries);
    // The "リスト登録警告" box: the list holds 32767 entries, no more.
    void warnFull();
    // A list file holds one name or path a line, so an entry whose path holds
    // a line break cannot be stored: the entries without those, in order; one
    // message ("リスト登録警告") names the ones taken out.
    QList<SongEntry> keepStorable(const QList<SongEntry> &entries);

    // The title search and its history (Combo2, Title.txt).
    TitleSearch &titleSearch() { return search; }
    const TitleSearch &titleSearch() const { return search; }

    // Wired by the program: the add-songs dialog's start folder (FastDir while
    // AddDirSelect is on, else empty).
    std::function<QString()> addSongsStartFolder;
    // Wired by the program: the add-songs command selects the song it added
    // (AddCursor); unset, it always does.
    std::function<bool()> addSelectsNewSong;
    // Wired by the player: CurrentTrackPath := path, OpenTrack, play,
    // PlayRequested, EngineState. Run by the Play button before the save.
    std::function<void(const QString &path)> playPath;

  signals:
    // The whole list changed (load, view change, clear, folder add, drop...).
    void entriesReset();
    void selectionChanged(int index);
    // Any field of the display record changed.
    void displayChanged();
    // The position counter's text changed (the main window's Label13 copies it).
    void counterChanged(const QString &text);
    // The current view changed (Combo1 must show GenreViewIndex).
    void viewChanged(int index);
    void genreNamesChanged();
    // The window hides itself ("メイン画面", Play, the close box).
    void hideRequested();

  private:
    friend class TitleSearch;
    void setCounter(const QString &text);
    void updateCounter();
    void setDisplay(const SongListDisplay &next);
    bool insertEntry(int index, const SongEntry &entry);
    int appendLimited(const QList<SongEntry> &more);
    void dropPaths(const QStringList &localPaths);
    QList<SongEntry> readView(const QString &file);

    QString dir;
    bool recentSaveTold = false; // His30List.dat could not be written, and the user was told
    common::Prompts &prompts;
    common::Shell &shell;
    const common::Engine *engine;

    QList<SongEntry> list;
    QList<SongEntry> viewAsRead; // the view as read from a file read in part
    int viewSaveFailure = 0;     // why the last save of the view failed
    int selected = -1;
    int loads = 0;
    SongListDisplay shown;
    QStringList genres;
    int viewIndex = 0;
    QString viewName;
    // SongClipboard: the one-entry copy buffer; survives view changes.
    SongEntry clipboard;
    int clipboardIndex = -1; // stored, never read
    TitleSearch search;
};

} // namespace songlist
