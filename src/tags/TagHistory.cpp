/*
 * Holds the list in memory between a load that appends from the quoted-line file and a save that
 * writes it back; add changes memory alone, so a caller must save to keep the change.
 */
#include "TagHistory.h"

#include "common/DataFile.h"

namespace tags
{

using common::DataFile;

bool TagHistory::load()
{
    if (!DataFile::ensureWritable(path))
        return false;
    // Loading twice without a clear between would double the entries.
    items.append(DataFile::readValues(path, DataFile::OtherLines::Whole));
    return true;
}

void TagHistory::add(const QString &text)
{
    // A line break cannot be kept in a one-entry-a-line file.
    if (text.isEmpty() || DataFile::holdsLineBreak(text))
        return;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].compare(text, Qt::CaseInsensitive) == 0) {
            items.move(i, 0);
            return;
        }
    }
    items.prepend(text);
}

bool TagHistory::save(int *failure) const
{
    return DataFile::writeQuotedLines(path, items, failure);
}

} // namespace tags
