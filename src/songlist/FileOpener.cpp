#include "FileOpener.h"

#include "common/DataFile.h"
#include "common/Format.h"
#include "common/Prompts.h"
#include "common/Shell.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "songlist/FolderScan.h"
#include "songlist/ListFile.h"
#include "songlist/PlayerPort.h"
#include "songlist/SongList.h"

namespace songlist
{

using common::MessageBox;
using settings::RecentMenus;

FileOpener::FileOpener(SongList &songs, settings::Options &options, settings::RecentMenus &recent,
                       common::Prompts &prompts, common::Shell &shell, PlayerPort &player, QObject *parent)
    : QObject(parent), songs(songs), options(options), recent(recent), prompts(prompts), shell(shell),
      player(player)
{
}

QStringList FileOpener::openFilters()
{
    // The first filter names mp1 and mp2, so it lists them too. The lossless
    // and open formats follow the described ones: in the first filter, whose
    // text stays as it is, and on a line of their own.
    return {QStringLiteral("再生可能なファイル形式(mp1/mp2/mp3/wav/rmp) (*.mp1;*.mp2;*.mp3;*.wav;*.rmp") +
                FolderScan::openFormatPatterns() + QLatin1Char(')'),
            QStringLiteral("MPEG Audio形式(mp1/mp2/mp3/rmp) (*.mp1;*.mp2;*.mp3;*.rmp)"),
            QStringLiteral("waveサウンド形式(*.wav) (*.wav)"), FolderScan::openFormatFilter()};
}

void FileOpener::openFile()
{
    common::FileDialog dialog;
    dialog.title = QStringLiteral("開く");
    dialog.filters = openFilters();
    dialog.filterIndex = 0;
    const bool folderMode = player.HistoryFolderMode();
    if (folderMode)
        dialog.folder = recent.folderCaption(folderIndex);
    const QString path = FolderScan::cutAtNul(prompts.openFile(dialog));
    if (path.isEmpty())
        return; // a cancel keeps HistoryFolderMode
    openPath(path, folderMode);
}

void FileOpener::openChosen(const QString &path)
{
    // Not the dialog: a recent folder waiting for the next dialog stays waiting.
    openPath(path, false);
}

void FileOpener::recordOpened(const QString &path)
{
    recordFile(path);
    recordFolder(common::Format::parentFolder(path));
}

void FileOpener::openPath(const QString &path, bool folderMode)
{
    player.setCurrentTrackPath(path);
    player.setEngineState(0);
    player.setOpenPending(true);
    player.setPlayRequested(false);
    player.OpenTrack();
    // The added song is written to the all-songs file at once: it would
    // otherwise live in memory only, and an exit (which saves no list) would
    // lose it.
    if (options.isOn(settings::Options::FileOpenAutoAdd) && songs.GenreViewIndex() == SongList::AllSongs &&
        songs.appendEntry(FolderScan::entryFor(path)))
        songs.SaveCurrentView();
    recordFile(path);
    if (!folderMode)
        recordFolder(common::Format::parentFolder(path));
    if (folderMode)
        player.setHistoryFolderMode(false);
    player.setOpenPending(false);
    player.setEngineState(1);
    player.setPlayRequested(true);
}

void FileOpener::recordFile(const QString &path)
{
    // Filled items oldest first; when all five are filled they move up one and
    // the newest takes the last. No duplicate check. A hand-edited count above
    // five changes nothing.
    const int filled = recent.HisFileFrag();
    if (filled >= 0 && filled < RecentMenus::FileItems) {
        recent.setFileCaption(filled, path);
        recent.setHisFileFrag(filled + 1);
        return;
    }
    if (filled != RecentMenus::FileItems)
        return;
    for (int i = 0; i + 1 < RecentMenus::FileItems; ++i)
        recent.setFileCaption(i, recent.fileCaption(i + 1));
    recent.setFileCaption(RecentMenus::FileItems - 1, path);
}

void FileOpener::recordFolder(const QString &folder)
{
    const int filled = recent.HisFolderFrag();
    if (filled >= 0 && filled < RecentMenus::FolderItems) {
        recent.setFolderCaption(filled, folder);
        recent.setHisFolderFrag(filled + 1);
        return;
    }
    if (filled != RecentMenus::FolderItems)
        return;
    for (int i = 0; i + 1 < RecentMenus::FolderItems; ++i)
        recent.setFolderCaption(i, recent.folderCaption(i + 1));
    recent.setFolderCaption(RecentMenus::FolderItems - 1, folder);
}

bool FileOpener::HistoryFolderMode() const
{
    return player.HistoryFolderMode();
}

void FileOpener::openRecentFile(int index)
{
    // A placeholder, or a filled item whose key was missing (empty caption): nothing.
    if (index < 0 || index >= RecentMenus::FileItems || index >= recent.HisFileFrag() ||
        recent.fileCaption(index).isEmpty())
        return;
    player.setHistoryTrackOpen(true);
    player.setCurrentTrackPath(recent.fileCaption(index));
    player.OpenTrack();
}

void FileOpener::openRecentFolder(int index)
{
    if (index < 0 || index >= RecentMenus::FolderItems || index >= recent.HisFolderFrag() ||
        recent.folderCaption(index).isEmpty())
        return;
    player.setHistoryFolderMode(true);
    folderIndex = index;
    openFile();
}

void FileOpener::fillFolderView()
{
    if (songs.GenreViewIndex() == SongList::FolderView) {
        prompts.message(MessageBox{
            QStringLiteral("サウンドファイルを開く警告"),
            {QStringLiteral("ジャンルリストを[ フォルダ内のサウンドファイル ]以外に設定してください。")},
            MessageBox::Icon::Warning,
            MessageBox::Buttons::Ok});
        return;
    }
    const QString folder = FolderScan::cutAtNul(prompts.chooseFolder(
        QStringLiteral("一括でリストに追加するフォルダを選択してください。"), QString()));
    if (folder.isEmpty())
        return;
    const auto files = FolderScan::fileNames(folder);
    if (!files) {
        // A user who chose a folder should learn why nothing happened.
        prompts.message(MessageBox{QStringLiteral("サウンドファイルを開く警告"),
                                   {QStringLiteral("フォルダを読み込めませんでした。"), folder},
                                   MessageBox::Icon::Warning,
                                   MessageBox::Buttons::Ok});
        return;
    }
    if (files->isEmpty())
        return; // an empty folder leaves FolderList.dat as it was
    QList<SongEntry> kept =
        songs.keepStorable(FolderScan::keep(folder, *files, FolderScan::folderExtensions()));
    if (kept.size() > SongList::MaxEntries)
        kept = kept.mid(0, SongList::MaxEntries);
    // The folder's scan replaces the view by design, however much of the
    // last one was read.
    const QString folderList = songs.viewFilePath(SongList::FolderView, {});
    common::DataFile::forgetReadInPart(folderList);
    ListFile::write(folderList, kept);
}

void FileOpener::openWithAssociatedProgram()
{
    const QString path = player.CurrentTrackPath();
    if (path.isEmpty())
        return;
    shell.openPath(path);
}

} // namespace songlist
