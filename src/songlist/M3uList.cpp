#include "M3uList.h"

#include <QDir>
#include <QUrl>

#include "common/DataFile.h"
#include "common/Format.h"
#include "common/TextCodec.h"
#include "songlist/FolderScan.h"

namespace songlist
{

QString M3uList::localFile(const QString &text)
{
    const QUrl url(text);
    if (!url.isLocalFile())
        return {};
    // Qt reads file://host/x as a share of that host; "localhost" is this one.
    QString path;
    if (url.host().isEmpty())
        path = url.toLocalFile();
    else if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        path = url.path(QUrl::FullyDecoded);
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

bool M3uList::isPlayList(const QString &path)
{
    const QString ext = common::Format::extension(path);
    return ext.compare(QLatin1String("m3u"), Qt::CaseInsensitive) == 0 ||
           ext.compare(QLatin1String("m3u8"), Qt::CaseInsensitive) == 0;
}

QStringList M3uList::read(const QString &path, int maxEntries)
{
    QStringList kept;
    for (const QString &entry :
         parse(common::DataFile::readBytes(path, common::DataFile::Limit{}.bytes).bytes,
               common::Format::parentFolder(path), maxEntries))
        if (FolderScan::isRegularFile(entry))
            kept.append(entry);
    return kept;
}

QStringList M3uList::parse(const QByteArray &bytes, const QString &folder, int maxEntries)
{
    QString text = common::TextCodec::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList out;
    const QDir base(folder);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (out.size() >= maxEntries)
            break;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blanks around a line are the writer's, as in every m3u reader; a
        // name that really ends in a blank is written as a file: URL.
        const QString entry = line.trimmed().toString();
        if (entry.isEmpty() || entry.startsWith(QLatin1Char('#')))
            continue;
        if (entry.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            if (const QString local = localFile(entry); !local.isEmpty())
                out.append(local);
            continue;
        }
        if (entry.contains(QLatin1String("://")))
            continue; // a stream or web address: nothing this player opens
        out.append(QDir::cleanPath(base.absoluteFilePath(entry)));
    }
    return out;
}

} // namespace songlist
