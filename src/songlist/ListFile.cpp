/*
 * Turns song lists into quoted lines and back. On reading, DataFile splits the bytes into values
 * and pairs joins each two of them into an entry; on writing, encode builds the whole content and
 * DataFile replaces the file with it. Reading is bounded by limit, which is worked out from the
 * same line form that encode writes.
 */
#include "ListFile.h"

#include <QFileInfo>

#include "common/DataFile.h"
#include "common/TextCodec.h"

namespace songlist
{

using common::DataFile;
using common::TextCodec;

namespace
{

// Values 2i and 2i + 1 are a name and its path. The halving drops a lone last name: 5 values give
// 2 entries.
ListRead pairs(const DataFile::Values &read, int maxEntries)
{
    const QStringList &values = read.values;
    ListRead result;
    const qsizetype kept = std::min<qsizetype>(values.size() / 2, maxEntries);
    result.truncated = read.cut || values.size() / 2 > maxEntries;
    result.entries.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        result.entries.append(SongEntry{values[2 * i], values[2 * i + 1]});
    return result;
}

} // namespace

DataFile::Limit ListFile::limit(int maxEntries)
{
    // The 4 is the two quotes and the CR LF that encode puts around a name.
    constexpr qint64 NameLineBytes = 255 + 4;
    return DataFile::Limit{2 * qsizetype(maxEntries), maxEntries * (NameLineBytes + DataFile::MaxLineBytes)};
}

ListRead ListFile::parse(const QByteArray &bytes, int maxEntries)
{
    return pairs(DataFile::decodeValues(bytes, DataFile::OtherLines::Fields, limit(maxEntries).values),
                 maxEntries);
}

ListRead ListFile::read(const QString &path, int maxEntries)
{
    const DataFile::Values read = DataFile::readValues(path, DataFile::OtherLines::Fields, limit(maxEntries));
    // A name without its path ends a damaged file: the pair is not taken,
    // and the file is not rewritten without it unasked.
    if (read.values.size() % 2 != 0)
        DataFile::markReadInPart(path);
    return pairs(read, maxEntries);
}

QByteArray ListFile::encode(const QList<SongEntry> &entries)
{
    QByteArray bytes;
    // Only an estimate of the size; longer entries just make the array grow.
    bytes.reserve(entries.size() * 96);
    for (const SongEntry &e : entries) {
        bytes += '"';
        bytes += TextCodec::encode(e.name);
        bytes += "\"\r\n\"";
        bytes += TextCodec::encode(e.path);
        bytes += "\"\r\n";
    }
    return bytes;
}

bool ListFile::write(const QString &path, const QList<SongEntry> &entries, int *failure)
{
    return DataFile::writeBytes(path, encode(entries), failure);
}

bool ListFile::isReadOnly(const QString &path)
{
    QFileInfo file(path);
    if (file.exists() && !file.isWritable())
        return true;
    // Reached for a missing file too, which is judged by its folder alone.
    QFileInfo folder(file.absolutePath());
    return !folder.isWritable();
}

} // namespace songlist
