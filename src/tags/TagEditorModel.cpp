/*
 * Keeps the editor's boxes and genre choice as values and signals when they really change. Loading
 * and clearing end with the edited mark off, while the edit functions set it even for an equal
 * value. Genre changes end in setGenreBox, which keeps index and text together.
 */
#include "TagEditorModel.h"

#include <QDir>

namespace tags
{

TagEditorModel::TagEditorModel(const QString &programDir, QObject *parent)
    : QObject(parent), artists(QDir(programDir).filePath(QStringLiteral("Artist.txt"))),
      albums(QDir(programDir).filePath(QStringLiteral("Album.txt")))
{
}

bool TagEditorModel::loadArtistHistory()
{
    if (!artists.load())
        return false;
    emit historyChanged();
    return true;
}

bool TagEditorModel::loadAlbumHistory()
{
    if (!albums.load())
        return false;
    emit historyChanged();
    return true;
}

void TagEditorModel::fill(const QString &path, const TagFields &fields, int genreIndex)
{
    source = path;
    edited = false;
    if (box != fields) {
        box = fields;
        emit fieldsChanged();
    }
    setGenreIndex(genreIndex);
}

// The source path stays, so a registration afterwards writes the emptied fields to the same file.
void TagEditorModel::clearBoxes()
{
    edited = false;
    if (box != TagFields{}) {
        box = TagFields{};
        emit fieldsChanged();
    }
    // Setting the box's text selects the entry that reads the same, if any.
    editGenreText(ClearedGenre);
    // Needed again because editGenreText has just set the mark.
    edited = false;
}

void TagEditorModel::setTitle(const QString &title)
{
    TagFields f = box;
    f.title = title;
    editFields(f);
}

void TagEditorModel::editFields(const TagFields &fields)
{
    edited = true;
    if (box == fields)
        return;
    box = fields;
    emit fieldsChanged();
}

// The match is exact, including letter case; unlisted text is kept with index -1.
void TagEditorModel::editGenreText(const QString &text)
{
    edited = true;
    setGenreBox(int(genres.indexOf(text)), text);
}

void TagEditorModel::editGenreIndex(int index)
{
    edited = true;
    setGenreIndex(index);
}

void TagEditorModel::setGenreEntries(const QStringList &entries)
{
    genres = entries;
    emit genreEntriesChanged();
    // Refilling the list leaves nothing selected.
    genre = -2;
    // No selection uses -2, so setGenreBox sees a difference and signals even if nothing was
    // selected before.
    setGenreIndex(-1);
}

// With 3 entries, index 3 becomes -1 and the text empty.
void TagEditorModel::setGenreIndex(int index)
{
    if (index < -1 || index >= genres.size())
        index = -1;
    setGenreBox(index, index >= 0 ? genres[index] : QString());
}

void TagEditorModel::setGenreBox(int index, const QString &text)
{
    if (genre == index && genreBox == text)
        return;
    genre = index;
    genreBox = text;
    emit genreIndexChanged(index);
}

QString TagEditorModel::genreEntry(int number, const QString &name, bool withNumber)
{
    if (!withNumber)
        return name;
    // Number 7 with "Pop" gives "007 - Pop".
    return QStringLiteral("%1 - ").arg(number, 3, 10, QLatin1Char('0')) + name;
}

} // namespace tags
