#include "ListFile.h"

#include <QFile>
#include <QFileInfo>

#include "common/DataFile.h"
#include "common/TextCodec.h"

namespace songlist
{

using common::DataFile;
using common::TextCodec;

ListRead ListFile::parse(const QByteArray &bytes, int maxEntries)
{
    const QStringList fields = DataFile::decodeFields(bytes);
    ListRead result;
    const qsizetype pairs = fields.size() / 2;
    result.truncated = pairs > maxEntries;
    const qsizetype kept = std::min<qsizetype>(pairs, maxEntries);
    result.entries.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        result.entries.append(SongEntry{fields[2 * i], fields[2 * i + 1]});
    return result;
}

ListRead ListFile::read(const QString &path, int maxEntries)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Same cap as every data file: a hostile file cannot exhaust memory.
    return parse(f.read(256LL * 1024 * 1024), maxEntries);
}

QByteArray ListFile::encode(const QList<SongEntry> &entries)
{
    QByteArray bytes;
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

bool ListFile::write(const QString &path, const QList<SongEntry> &entries)
{
    return DataFile::writeBytes(path, encode(entries));
}

bool ListFile::isReadOnly(const QString &path)
{
    QFileInfo file(path);
    if (file.exists() && !file.isWritable())
        return true;
    QFileInfo folder(file.absolutePath());
    return !folder.isWritable();
}

} // namespace songlist
