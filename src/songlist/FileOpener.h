#pragma once
// The main window's open commands: a file from the open dialog, from the
// recent-file menu, or from the dialog started in a recent folder; the folder
// view filled from a chosen folder; the current file handed to the program the
// desktop associates with it. The recent menus' captions and counts live in
// settings::RecentMenus (stored with the settings).
#include <QObject>
#include <QString>
#include <QStringList>

namespace common
{
class Prompts;
class Shell;
} // namespace common
namespace settings
{
class Options;
class RecentMenus;
} // namespace settings

namespace songlist
{

class PlayerPort;
class SongList;

class FileOpener : public QObject
{
    Q_OBJECT
  public:
    FileOpener(SongList &songs, settings::Options &options, settings::RecentMenus &recent,
               common::Prompts &prompts, common::Shell &shell, PlayerPort &player, QObject *parent = nullptr);

    // The open dialog's filters, first one active. Matching ignores letter case.
    static QStringList openFilters();

    void openFile(); // mFileOpen (Ctrl+O)
    // The open command's steps after its dialog, for a path chosen elsewhere
    // (a media-control peer's OpenUri): open, automatic addition, recent menus.
    void openChosen(const QString &path);
    // Records an opened file in the recent-file menu and its folder in the
    // recent-folder menu, as the open command does.
    void recordOpened(const QString &path);
    void openRecentFile(int index);   // mFileHistoryFileNum(index)
    void openRecentFolder(int index); // mFileHistoryFolderNum(index)
    void fillFolderView();            // mFileFolderSoundFileOpen
    void openWithAssociatedProgram(); // mFileOpenOrignalSoft (Ctrl+J)

    // Set by the recent-folder menu: the next open dialog starts in that folder
    // and records no folder. Cleared only at the end of a completed open.
    bool HistoryFolderMode() const;
    int HistoryFolderIndex() const { return folderIndex; }

  private:
    void openPath(const QString &path, bool folderMode);
    void recordFile(const QString &path);
    void recordFolder(const QString &folder);

    SongList &songs;
    settings::Options &options;
    settings::RecentMenus &recent;
    common::Prompts &prompts;
    common::Shell &shell;
    PlayerPort &player;
    int folderIndex = 0;
};

} // namespace songlist
