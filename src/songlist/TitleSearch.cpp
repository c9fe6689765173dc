#include "TitleSearch.h"

#include <QDir>

#include "common/DataFile.h"
#include "common/Prompts.h"
#include "songlist/ListFile.h"
#include "songlist/SongList.h"

namespace songlist
{

using common::DataFile;
using common::MessageBox;

namespace
{

QString historyFile(const SongList &songs)
{
    return songs.programDir() + QDir::separator() + QStringLiteral("Title.txt");
}

bool matches(const QString &name, const QString &text, TitleSearch::Match match)
{
    if (match == TitleSearch::Match::Prefix)
        return name.startsWith(text, Qt::CaseInsensitive);
    return name.compare(text, Qt::CaseInsensitive) == 0;
}

template <typename NameAt>
int findIn(int n, NameAt nameAt, const QString &text, int start, TitleSearch::Match match)
{
    if (n <= 0)
        return -1;
    if (start < -1 || start >= n)
        start = -1;
    // From the entry after start to the end, then from the top up to start itself.
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (matches(nameAt(i), text, match))
            return i;
    }
    return -1;
}

} // namespace

TitleSearch::TitleSearch(SongList &list) : songs(list) {}

bool TitleSearch::load()
{
    const QString file = historyFile(songs);
    if (!DataFile::ensureWritable(file))
        return false;
    // One item a line: a quoted line is exactly what was typed, any other line
    // (an older or hand-made file) one item whole, so "Earth, Wind & Fire"
    // stays one search text.
    const DataFile::Values read = DataFile::readValues(file, DataFile::OtherLines::Whole, DataFile::Limit{});
    items = read.values;
    if (read.cut)
        songs.prompts.message(DataFile::cutWarning(QStringLiteral("Title.txt")));
    emit historyChanged();
    return true;
}

int TitleSearch::find(const QStringList &names, const QString &text, int start, Match match)
{
    return findIn(
        int(names.size()), [&](int i) -> const QString & { return names[i]; }, text, start, match);
}

int TitleSearch::search(const QString &text, Match match)
{
    const QList<SongEntry> &entries = songs.entries();
    const int found = findIn(
        int(entries.size()), [&](int i) -> const QString & { return entries[i].name; }, text,
        songs.selectedIndex(), match);
    songs.SelectEntry(found);
    updateHistory(text);
    return found;
}

void TitleSearch::updateHistory(const QString &text)
{
    if (text.isEmpty())
        return;
    qsizetype k = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].compare(text, Qt::CaseInsensitive) == 0) {
            k = i;
            break;
        }
    }
    if (k >= 0) {
        // The stored spelling stays; only its place changes.
        const QString stored = items.takeAt(k);
        items.prepend(stored);
    } else {
        if (items.size() >= SongList::MaxEntries)
            items.removeLast();
        items.prepend(text);
    }
    emit historyChanged();
    save();
}

bool TitleSearch::save()
{
    // Each item is written quoted, so the field reader gives back exactly what
    // was typed (commas, leading spaces, digits).
    const QString file = historyFile(songs);
    // A history read only in part loses the rest only after a yes; a no
    // was the message.
    if (!DataFile::confirmRewrite(file, QStringLiteral("Title.txt"), songs.prompts))
        return false;
    int failure = 0;
    if (DataFile::writeQuotedLines(file, items, &failure)) {
        saveTold = false;
        return true;
    }
    if (ListFile::isReadOnly(file)) {
        songs.prompts.message(MessageBox{QStringLiteral("Lirandel"),
                                         {QStringLiteral("リストファイルを書き込めません。"),
                                          QStringLiteral("読み取り専用になっている可能性があります。")},
                                         MessageBox::Icon::None,
                                         MessageBox::Buttons::Ok});
    } else {
        // A full disk: every search would fail the same way; told once.
        DataFile::reportSave(false, saveTold, songs.prompts, QStringLiteral("Title.txt"), failure);
    }
    return false;
}

bool TitleSearch::clearHistory()
{
    items.clear();
    emit historyChanged();
    return DataFile::writeBytes(historyFile(songs), QByteArray());
}

} // namespace songlist
