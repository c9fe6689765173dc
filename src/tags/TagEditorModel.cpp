#include "TagEditorModel.h"

#include <QDir>

#include "common/DataFile.h"

namespace tags
{

TagEditorModel::TagEditorModel(const QString &programDir, QObject *parent) : QObject(parent), dir(programDir)
{
}

QString TagEditorModel::artistFilePath() const
{
    return QDir(dir).filePath(QStringLiteral("Artist.txt"));
}

QString TagEditorModel::albumFilePath() const
{
    return QDir(dir).filePath(QStringLiteral("Album.txt"));
}

bool TagEditorModel::loadHistory(const QString &path, QStringList &into)
{
    if (!common::DataFile::ensureWritable(path))
        return false;
    // The one field rule: an entry holding a comma comes back as two.
    into.append(common::DataFile::readFields(path));
    emit historyChanged();
    return true;
}

bool TagEditorModel::loadArtistHistory()
{
    return loadHistory(artistFilePath(), artists);
}

bool TagEditorModel::loadAlbumHistory()
{
    return loadHistory(albumFilePath(), albums);
}

bool TagEditorModel::clearHistory(const QString &path, QStringList &items)
{
    items.clear();
    emit historyChanged();
    return common::DataFile::writeBytes(path, QByteArray());
}

bool TagEditorModel::clearArtistHistory()
{
    return clearHistory(artistFilePath(), artists);
}

bool TagEditorModel::clearAlbumHistory()
{
    return clearHistory(albumFilePath(), albums);
}

void TagEditorModel::setFields(const TagFields &fields)
{
    if (box == fields)
        return;
    box = fields;
    emit fieldsChanged();
}

void TagEditorModel::setGenreEntries(const QStringList &entries)
{
    genres = entries;
    emit genreEntriesChanged();
    // Refilling the list leaves nothing selected.
    setGenreIndex(-1);
}

void TagEditorModel::setGenreIndex(int index)
{
    if (index < -1 || index >= genres.size())
        index = -1;
    if (genre == index)
        return;
    genre = index;
    emit genreIndexChanged(index);
}

QString TagEditorModel::genreEntry(int number, const QString &name, bool withNumber)
{
    if (!withNumber)
        return name;
    return QStringLiteral("%1 - ").arg(number, 3, 10, QLatin1Char('0')) + name;
}

} // namespace tags
