/*
 * Holds one view of songs in memory, with its selection, display state and clipboard, and moves it
 * to and from the list files. The commands edit only the list in memory; SaveCurrentView writes it
 * to the file named by viewIndex and viewName, and runs before another view is loaded, on a
 * refresh and when the main screen is asked for. Listeners hear of changes by signals:
 * entriesReset for the rows, then selectionChanged or displayChanged for what hangs on them.
 * LoadAllSongs and loadGenreNames fill the object, since the constructor reads no file.
 */
#include "SongList.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "common/DataFile.h"
#include "common/Engine.h"
#include "common/Format.h"
#include "common/Prompts.h"
#include "common/Shell.h"
#include "songlist/FolderScan.h"
#include "songlist/GenreLists.h"
#include "songlist/ListFile.h"
#include "songlist/M3uList.h"

namespace songlist
{

using common::DataFile;
using common::Format;
using common::MessageBox;

namespace
{

const QString AllListFile = QStringLiteral("AllList.dat");
const QString FolderListFile = QStringLiteral("FolderList.dat");
const QString RecentListFile = QStringLiteral("His30List.dat");
constexpr int RecentPairs = 30;

// failure: the error number of the save, 0 when not known.
MessageBox cannotWriteBox(int failure)
{
    return MessageBox{QStringLiteral("Lirandel"),
                      {QStringLiteral("リストファイルを書き込めません。"),
                       failure ? DataFile::failureReason(failure)
                               : QStringLiteral("読み取り専用になっている可能性があります。")},
                      MessageBox::Icon::None,
                      MessageBox::Buttons::Ok};
}

} // namespace

// The engine may be null: SelectEntry then leaves the tooltip empty.
SongList::SongList(const QString &programDir, common::Prompts &prompts, common::Shell &shell,
                   const common::Engine *engine, QObject *parent)
    : QObject(parent), dir(programDir), prompts(prompts), shell(shell), engine(engine), search(*this)
{
}

QStringList SongList::names() const
{
    QStringList out;
    out.reserve(list.size());
    for (const SongEntry &e : list)
        out.append(e.name);
    return out;
}

QStringList SongList::paths() const
{
    QStringList out;
    out.reserve(list.size());
    for (const SongEntry &e : list)
        out.append(e.path);
    return out;
}

// Gives an empty path when nothing is selected, so label2 can take the result as it is.
QString SongList::selectedPath() const
{
    return selected >= 0 && selected < count() ? list[selected].path : QString();
}

// The one place that brings label2, the tooltip, the two buttons and the counter in line with a
// new selection. An index out of range becomes -1, so a caller may pass count() - 1 for an empty
// list. selectionChanged goes out even when the index is the same, because the entry behind it may
// have changed.
void SongList::SelectEntry(int i)
{
    if (i < -1 || i >= count())
        i = -1;
    selected = i;
    SongListDisplay next = shown;
    next.command6Enabled = i >= 0;
    next.command11Enabled = i >= 0;
    next.label2 = selectedPath();
    next.list1ToolTip.clear();
    if (i >= 0 && engine) {
        // No tag or an unreadable file: no artist, an empty tooltip.
        if (const std::optional<TagInfo> tag = engine->getFileTagInfoEX(list[i].path))
            next.list1ToolTip = common::Engine::text(tag->Artist, sizeof tag->Artist);
    }
    setDisplay(next);
    updateCounter();
    emit selectionChanged(selected);
}

// Callers copy shown, change fields and pass the copy here. The counter text in label1 is kept
// from the old state, as it belongs to setCounter. A field added to the display must join this
// comparison, or a change to it alone sends no signal.
void SongList::setDisplay(const SongListDisplay &next)
{
    const bool changed =
        next.label2 != shown.label2 || next.list1ToolTip != shown.list1ToolTip ||
        next.command1Enabled != shown.command1Enabled || next.command2Enabled != shown.command2Enabled ||
        next.command6Enabled != shown.command6Enabled || next.command11Enabled != shown.command11Enabled ||
        next.command12Enabled != shown.command12Enabled;
    const QString counter = shown.label1;
    shown = next;
    shown.label1 = counter;
    if (changed)
        emit displayChanged();
}

// Sends both signals, since label1 is part of the display and also has listeners of its own; the
// same text again sends neither.
void SongList::setCounter(const QString &text)
{
    if (text == shown.label1)
        return;
    shown.label1 = text;
    emit displayChanged();
    emit counterChanged(text);
}

void SongList::updateCounter()
{
    setCounter(Format::position(selected, count()));
}

QStringList SongList::viewNames() const
{
    return QStringList{QStringLiteral("全てのジャンル"), QStringLiteral("フォルダ内のサウンドファイル"),
                       QStringLiteral("最近登録した30曲")} +
           genres;
}

// Changes only the names in memory; GenreList.dat is not written here.
void SongList::setGenreNames(const QStringList &names)
{
    genres = names;
    emit genreNamesChanged();
}

// The name counts only for genres; the fixed views go by index, which is why LoadAllSongs can pass
// an empty one. An empty result means that the view has no file, and both changeView and
// SaveCurrentView stop on it.
QString SongList::viewFilePath(int index, const QString &name) const
{
    switch (index) {
    case AllSongs:
        return dir + QDir::separator() + AllListFile;
    case FolderView:
        return dir + QDir::separator() + FolderListFile;
    case RecentSongs:
        return dir + QDir::separator() + RecentListFile;
    default:
        break;
    }
    if (index < FirstGenre)
        return {};
    // A genre name becomes part of a file name in the program folder; one that
    // would reach outside it (or cannot be a file name) names no file.
    if (!GenreLists::namesFile(name))
        return {};
    return dir + QDir::separator() + GenreLists::listFileName(name);
}

// Sets viewAsRead as a side effect, which SaveCurrentView later compares with list. The result
// must therefore become the current list at once; reading some other file through here would break
// that comparison.
QList<SongEntry> SongList::readView(const QString &file)
{
    ListRead r = ListFile::read(file, MaxEntries);
    // What was read of a file read in part: as long as the view still holds
    // just that, leaving it writes nothing.
    viewAsRead = DataFile::isReadInPart(file) ? r.entries : QList<SongEntry>();
    if (r.truncated) {
        prompts.message(
            MessageBox{QStringLiteral("リスト読み込み警告"),
                       {QStringLiteral("リストに登録できる曲は32767曲までです。"),
                        QStringLiteral("先頭の32767曲だけを読み込みました。"),
                        QStringLiteral("残りの曲が消えないよう、このリストは確認なしには上書きしません。")},
                       MessageBox::Icon::Warning,
                       MessageBox::Buttons::Ok});
    }
    return r.entries;
}

// Does not save the entries it replaces. When the file fails the ensureWritable check, list,
// selection and view stay as they were.
bool SongList::LoadAllSongs()
{
    const QString file = viewFilePath(AllSongs, {});
    if (!DataFile::ensureWritable(file))
        return false;
    list = readView(file);
    selected = -1;
    // Advanced when the content is replaced by another view or cleared, but not by refreshView,
    // which reads the same view back.
    ++loads;
    viewIndex = AllSongs;
    viewName.clear();
    emit entriesReset();
    updateCounter();
    return true;
}

// Names that cannot be part of a file name are still listed; changeView refuses them when they are
// picked, because viewFilePath gives no file for them.
bool SongList::loadGenreNames()
{
    const QString file = dir + QDir::separator() + GenreListFile;
    if (!DataFile::ensureWritable(file))
        return false;
    // Combo1 holds the three fixed views and the genres; a genre name is part
    // of a file name ("CList" + name + ".dat", 255 bytes at most).
    const qsizetype room = MaxEntries - FirstGenre;
    // With room at MaxEntries - FirstGenre, the fixed views and the genres together stay within
    // MaxEntries items. The 4 extra bytes a line are two quotes and CR LF.
    const DataFile::Values read =
        DataFile::readValues(file, DataFile::OtherLines::Fields, DataFile::Limit{room, room * (255 + 4)});
    if (read.cut)
        prompts.message(DataFile::cutWarning(GenreListFile, room));
    setGenreNames(read.values);
    return true;
}

// The order matters: first the new view's file name is checked, then the old view is saved, and
// only then is the list replaced. Each failure before that point leaves the old view whole.
bool SongList::changeView(int index)
{
    const QStringList views = viewNames();
    if (index < 0 || index >= views.size())
        return false;
    const QString nextFile = viewFilePath(index, views[index]);
    if (nextFile.isEmpty()) {
        prompts.message(MessageBox{QStringLiteral("Lirandel"),
                                   {QStringLiteral("このジャンル名はファイル名に使えません。")},
                                   MessageBox::Icon::Warning,
                                   MessageBox::Buttons::Ok});
        // Sent with the old index, so that a selector which has already moved to the new item can
        // go back.
        emit viewChanged(viewIndex);
        return false;
    }
    // Leaving a view whose file cannot be written would lose its edits: stay.
    if (!SaveCurrentView()) {
        prompts.message(cannotWriteBox(viewSaveFailure));
        emit viewChanged(viewIndex);
        return false;
    }
    DataFile::ensureWritable(nextFile);
    // From here to viewName the list and its view change together. SaveCurrentView takes its
    // target from viewIndex and viewName, so setting them before the save above would write the
    // old songs into the new view's file.
    list = readView(nextFile);
    selected = -1;
    ++loads;
    viewIndex = index;
    viewName = views[index];
    SongListDisplay next = shown;
    next.label2.clear();
    next.list1ToolTip.clear();
    next.command6Enabled = false;
    next.command11Enabled = false;
    // The recent-songs view takes no added songs; addSongs and addFolder test these two flags
    // themselves. command12 is left alone, so a copied entry can be pasted in another view.
    next.command1Enabled = index != RecentSongs;
    next.command2Enabled = index != RecentSongs;
    emit entriesReset();
    setDisplay(next);
    updateCounter();
    emit viewChanged(viewIndex);
    emit selectionChanged(selected);
    return true;
}

bool SongList::refreshView()
{
    // Read back only what was just written: a view whose file cannot be
    // written keeps its entries in memory.
    if (!SaveCurrentView()) {
        prompts.message(cannotWriteBox(viewSaveFailure));
        return false;
    }
    // The selection is kept by index, not by entry. If index 7 was selected and only 5 entries
    // come back, nothing is selected.
    const int keep = selected;
    list = readView(viewFilePath(viewIndex, viewName));
    selected = -1;
    emit entriesReset();
    SelectEntry(keep < count() ? keep : -1);
    return true;
}

// True means that nothing would be lost by dropping the list from memory, which is not always that
// a write took place. On false, viewSaveFailure holds the reason for cannotWriteBox, and 0 there
// gives the read-only wording.
bool SongList::SaveCurrentView()
{
    viewSaveFailure = 0;
    const QString file = viewFilePath(viewIndex, viewName);
    if (file.isEmpty())
        return false;
    // A list read only in part is rewritten with less than it holds only
    // after the user's yes.
    if (DataFile::isReadInPart(file)) {
        // Still just what was read, so there are no edits to save and the user need not be asked.
        if (list == viewAsRead)
            return true;
        // A refusal counts as a failed save, so changeView stays in the view and the edits are
        // kept in memory.
        if (!DataFile::confirmRewrite(file, QFileInfo(file).fileName(), prompts)) {
            viewSaveFailure = DataFile::ReadInPart;
            return false;
        }
    }
    return ListFile::write(file, list, &viewSaveFailure);
}

// Works on the file alone and leaves list as it is. The two cannot clash through addSongs, which
// does nothing while the recent-songs view is shown.
void SongList::RecordRecentSong(const QString &name, const QString &path)
{
    // List3 as scratch: the stored fields, then the new pair; the oldest pair
    // goes once the file would hold more than 30.
    const QString file = dir + QDir::separator() + RecentListFile;
    DataFile::ensureWritable(file);
    QStringList scratch =
        DataFile::readValues(file, DataFile::OtherLines::Fields, ListFile::limit(MaxEntries)).values;
    scratch << name << path;
    // The oldest pair stands first. With 30 pairs stored, 60 values become 62 with the new pair,
    // and dropping the first 2 leaves 60 again.
    if (scratch.size() > 2 * RecentPairs)
        scratch.erase(scratch.begin(), scratch.begin() + 2);
    DataFile::reportSave(DataFile::writeQuotedLines(file, scratch), recentSaveTold, prompts, RecentListFile);
}

// The list files give each value one line, so a line break inside a name or path would split it
// and shift every name and path after it. The entries kept stay in their order.
QList<SongEntry> SongList::keepStorable(const QList<SongEntry> &entries)
{
    QList<SongEntry> kept;
    QStringList refused;
    for (const SongEntry &e : entries) {
        if (DataFile::holdsLineBreak(e.path) || DataFile::holdsLineBreak(e.name))
            refused.append(DataFile::shownWithLineBreaks(e.path));
        else
            kept.append(e);
    }
    if (refused.isEmpty())
        return kept;
    // One box for the whole command, naming the first few.
    constexpr qsizetype Named = 10;
    QStringList lines{QStringLiteral("改行を含む名前のファイルはリストに登録できません。")};
    lines += refused.mid(0, Named);
    // With 13 refused, ten are named and the last line counts the other 3.
    if (refused.size() > Named)
        lines.append(QStringLiteral("ほか%1件").arg(refused.size() - Named));
    prompts.message(MessageBox{QStringLiteral("リスト登録警告"), lines, MessageBox::Icon::Warning,
                               MessageBox::Buttons::Ok});
    return kept;
}

void SongList::warnFull()
{
    prompts.message(MessageBox{QStringLiteral("リスト登録警告"),
                               {QStringLiteral("リストに登録できる曲は32767曲までです。"),
                                QStringLiteral("これ以上は追加できません。")},
                               MessageBox::Icon::Warning,
                               MessageBox::Buttons::Ok});
}

// Changes only the list: the caller sends the signals and, when inserting at or above the selected
// entry, moves selected itself.
bool SongList::insertEntry(int index, const SongEntry &entry)
{
    if (count() >= MaxEntries) {
        warnFull();
        return false;
    }
    list.insert(index, entry);
    return true;
}

// Takes from the front what fits. With room for 2 and 5 given, the first 2 are added, the warning
// shows and 2 is returned. Signals are left to the caller, which needs them only for a result
// above 0.
int SongList::appendLimited(const QList<SongEntry> &more)
{
    const int room = MaxEntries - count();
    const int taken = std::min<int>(room, int(more.size()));
    list.append(more.mid(0, taken));
    if (taken < more.size())
        warnFull();
    return taken;
}

// The line break check comes first, so an entry that cannot be stored is refused with its own
// message even when the list is full.
bool SongList::appendEntry(const SongEntry &entry)
{
    if (keepStorable({entry}).isEmpty() || !insertEntry(count(), entry))
        return false;
    emit entriesReset();
    emit selectionChanged(selected);
    return true;
}

int SongList::appendEntries(const QList<SongEntry> &entries)
{
    const int taken = entries.isEmpty() ? 0 : appendLimited(entries);
    // New entries go to the end, so the selected index still means the same song and is only
    // announced again.
    if (taken > 0) {
        emit entriesReset();
        emit selectionChanged(selected);
        updateCounter();
    }
    return taken;
}

// Each chosen file goes through the checks, the insert, the signals and the recent list by itself.
// A refused file is skipped and the rest still go in.
void SongList::addSongs()
{
    if (!shown.command1Enabled)
        return; // the recent-songs view takes no added songs
    common::FileDialog dialog;
    dialog.title = QStringLiteral("開く");
    dialog.filters = {QStringLiteral("再生可能な全てのファイル形式(mp3/wav/rmp) (*.mp3;*.wav;*.rmp") +
                          FolderScan::openFormatPatterns() + QLatin1Char(')'),
                      QStringLiteral("MP3サウンド形式(*.mp3/*.rmp) (*.mp3;*.rmp)"),
                      QStringLiteral("waveサウンド形式(*.wav) (*.wav)"), FolderScan::openFormatFilter()};
    dialog.filterIndex = 0;
    // The start folder is optional; without the callback the dialog keeps its default.
    if (addSongsStartFolder)
        dialog.folder = addSongsStartFolder();
    const QStringList chosen = prompts.openFiles(dialog);
    for (const QString &raw : chosen) {
        const QString path = FolderScan::cutAtNul(raw);
        if (path.isEmpty())
            continue;
        // The dialog's filters can be bypassed by typing a name; take only what plays.
        static const QStringList playable =
            QStringList{QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("rmp")} +
            FolderScan::openFormatExtensions();
        if (!playable.contains(Format::extension(path), Qt::CaseInsensitive)) {
            prompts.message(
                MessageBox{QStringLiteral("Lirandel"),
                           {QStringLiteral("指定させたファイルは拡張子がサポートされてないファイルです。")},
                           MessageBox::Icon::None,
                           MessageBox::Buttons::Ok});
            continue;
        }
        const SongEntry entry = FolderScan::entryFor(path);
        if (keepStorable({entry}).isEmpty())
            continue;
        // A full list ends the loop, or each further file would bring up the same warning.
        if (!insertEntry(count(), entry))
            break;
        emit entriesReset();
        // With AddCursor off the selection stays where it was.
        if (!addSelectsNewSong || addSelectsNewSong())
            SelectEntry(count() - 1);
        else
            emit selectionChanged(selected);
        updateCounter();
        // Comes after the insert, so only songs that entered the list are recorded as recent.
        RecordRecentSong(entry.name, entry.path);
    }
}

void SongList::addFolder()
{
    if (!shown.command2Enabled)
        return;
    const QString folder = FolderScan::cutAtNul(prompts.chooseFolder(
        QStringLiteral("一括でリストに追加するフォルダを選択してください。"), QString()));
    // A folder that gives no file names counts as empty, and nothing is added.
    const QStringList files = FolderScan::fileNames(folder).value_or(QStringList());
    const QList<SongEntry> kept =
        keepStorable(FolderScan::keep(folder, files, FolderScan::folderExtensions()));
    // Unlike addSongs, this neither selects the new songs nor records them as recent.
    if (appendLimited(kept) > 0) {
        emit entriesReset();
        emit selectionChanged(selected);
    }
    updateCounter();
}

void SongList::deleteSelected()
{
    if (selected < 0 || selected >= count())
        return;
    list.removeAt(selected);
    // Cleared before the signal, because the old index now points to the next song or past the
    // end.
    selected = -1;
    emit entriesReset();
    SelectEntry(-1);
}

// Empties only the list in memory; the view's file keeps its songs until the next SaveCurrentView.
// The clipboard is not touched, so a copied entry can still be pasted.
void SongList::clearAll()
{
    const common::Answer answer =
        prompts.message(MessageBox{QStringLiteral("Song Listフォーマットの確認"),
                                   {QStringLiteral("Song Listをフォーマットします,宜しいですか？")},
                                   MessageBox::Icon::Question,
                                   MessageBox::Buttons::YesNo,
                                   true});
    if (answer != common::Answer::Yes)
        return;
    list.clear();
    selected = -1;
    ++loads;
    SongListDisplay next = shown;
    next.label2.clear();
    next.list1ToolTip.clear();
    next.command6Enabled = false;
    next.command11Enabled = false;
    emit entriesReset();
    setDisplay(next);
    // The cleared list's counter carries five digits after the "/", as it always has.
    setCounter(QStringLiteral("0000/00000"));
    emit selectionChanged(selected);
}

// The selection follows the song: with index 3 selected, entries 3 and 2 change places and 2
// becomes selected. The first entry, or no selection, changes nothing.
void SongList::moveUp()
{
    if (selected <= 0 || selected >= count())
        return;
    list.swapItemsAt(selected, selected - 1);
    emit entriesReset();
    SelectEntry(selected - 1);
}

void SongList::moveDown()
{
    // The second test stops at the last entry, which has nothing below it to change places with.
    if (selected < 0 || selected + 1 >= count())
        return;
    list.swapItemsAt(selected, selected + 1);
    emit entriesReset();
    SelectEntry(selected + 1);
}

// The entry is copied by value, so it outlives its deletion from the list and a change of view.
void SongList::copySelected()
{
    if (selected < 0 || selected >= count())
        return;
    clipboard = list[selected];
    clipboardIndex = selected;
    // The recent-songs view does not turn command12 on, as paste refuses that view.
    if (viewIndex != RecentSongs && !shown.command12Enabled) {
        SongListDisplay next = shown;
        next.command12Enabled = true;
        setDisplay(next);
    }
}

// Without a selection the entry goes to the end, otherwise above the selected one. With index 2
// selected, the clipboard entry takes place 2 and the selection moves to 3, still on the same
// song, so label2 stays right.
void SongList::paste()
{
    if (viewIndex == RecentSongs || !shown.command12Enabled)
        return;
    if (selected < 0) {
        if (!insertEntry(count(), clipboard))
            return;
    } else {
        if (!insertEntry(selected, clipboard))
            return;
        ++selected; // the selected entry moved down with the insert and stays selected
    }
    emit entriesReset();
    emit selectionChanged(selected);
}

void SongList::dropUrls(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    dropPaths(paths);
}

void SongList::dropFiles(const QStringList &localPathsOrUrls)
{
    // A file: URL (a line of a text/uri-list) names a local file; other URLs
    // name none. A plain path is taken exactly as given: blanks at its ends
    // belong to the file's name.
    QStringList paths;
    // The trimmed text serves for the tests and for URLs. Empty items and those starting with "#",
    // the comment lines of a text/uri-list, are left out.
    for (const QString &item : localPathsOrUrls) {
        const QString text = item.trimmed();
        if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(text);
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
        } else if (!item.isEmpty() && !text.startsWith(QLatin1Char('#')) &&
                   !text.contains(QLatin1String("://"))) {
            paths.append(item);
        }
    }
    dropPaths(paths);
}

void SongList::dropPaths(const QStringList &scratch)
{
    // List3 holds the dropped paths in drop order; only sound files by their
    // extension are taken, and only regular files, whatever their name: never
    // a folder, a pipe or a device. A dropped m3u play list stands for its
    // entries, which pass the same rule.
    QList<SongEntry> kept;
    auto take = [&kept](const QString &path) {
        // Letter case counts here, while addSongs ignores it. The extension is tested first, so
        // the file itself is looked at only when its name fits.
        if (FolderScan::dropExtensions().contains(Format::extension(path), Qt::CaseSensitive) &&
            FolderScan::isRegularFile(path))
            kept.append(FolderScan::entryFor(path));
    };
    for (const QString &path : scratch) {
        // The size test stops further play lists from being read once enough songs are gathered.
        // Entries go to take and not back through this branch, so a play list named inside another
        // is not opened, and lists that name each other cannot loop.
        if (M3uList::isPlayList(path) && kept.size() < MaxEntries) {
            for (const QString &entry : M3uList::read(path, MaxEntries))
                take(entry);
            continue;
        }
        take(path);
    }
    // appendLimited cuts what goes beyond the limit and warns once for the whole drop.
    if (appendLimited(keepStorable(kept)) > 0) {
        emit entriesReset();
        emit selectionChanged(selected);
    }
}

// Plays through the optional playPath callback, then leaves for the main screen, which also saves
// the view. Without the callback only the second part happens.
void SongList::playSelected()
{
    if (selected < 0 || selected >= count())
        return;
    const QString path = selectedPath();
    if (playPath)
        playPath(path);
    mainScreen();
}

void SongList::mainScreen()
{
    // The edits stay in memory when the file cannot be written; the user is told.
    if (!SaveCurrentView())
        prompts.message(cannotWriteBox(viewSaveFailure));
    emit hideRequested();
}

// label2 is empty whenever nothing is selected, so it serves as the test here. For a song at
// /music/a.mp3 the folder /music is opened, not the song.
void SongList::openSelectedFolder()
{
    if (shown.label2.isEmpty())
        return;
    shell.openPath(Format::parentFolder(selectedPath()));
}

} // namespace songlist
