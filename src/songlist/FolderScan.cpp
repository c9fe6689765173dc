/*
 * Turns paths, and the file names a folder holds, into song entries. fileNames() lists a folder;
 * keep() then filters those names by extension and joins them back to the folder. The extension
 * lists and the dialog patterns both draw on openFormatExtensions(), so a format added there
 * reaches folder scans, drops and open filters together.
 */
#include "FolderScan.h"

#include <QDir>
#include <QFileInfo>

#include "common/Format.h"

namespace songlist
{

using common::Format;

namespace
{
// The open formats as the case-sensitive lists take them: as written, in
// lower case, then in upper case.
QStringList withOpenFormats(QStringList exts)
{
    // Each format goes in twice, "flac" then "FLAC", because keep() compares case-sensitively; a
    // mixed "Flac" is not taken.
    for (const QString &ext : FolderScan::openFormatExtensions())
        exts << ext << ext.toUpper();
    return exts;
}
} // namespace

const QStringList &FolderScan::folderExtensions()
{
    static const QStringList exts = withOpenFormats(
        {QStringLiteral("mp3"), QStringLiteral("MP3"), QStringLiteral("wav"), QStringLiteral("WAV")});
    return exts;
}

const QStringList &FolderScan::dropExtensions()
{
    static const QStringList exts = withOpenFormats(
        {QStringLiteral("mp3"), QStringLiteral("MP3"), QStringLiteral("mp2"), QStringLiteral("MP2"),
         QStringLiteral("mp"), QStringLiteral("MP"), QStringLiteral("rmp"), QStringLiteral("RMP"),
         QStringLiteral("wav"), QStringLiteral("WAV")});
    return exts;
}

const QStringList &FolderScan::openFormatExtensions()
{
    static const QStringList exts{QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
                                  QStringLiteral("opus")};
    return exts;
}

QString FolderScan::openFormatPatterns()
{
    QString patterns;
    for (const QString &ext : openFormatExtensions())
        patterns += QStringLiteral(";*.") + ext;
    return patterns;
}

QString FolderScan::openFormatFilter()
{
    // mid(1) drops the leading semicolon, which is there so the patterns can be appended to
    // another filter: ";*.flac;*.ogg" becomes "*.flac;*.ogg".
    return QStringLiteral("FLAC/Ogg Vorbis/Opus形式(flac/ogg/oga/opus) (") + openFormatPatterns().mid(1) +
           QLatin1Char(')');
}

std::optional<QStringList> FolderScan::fileNames(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    QFileInfo info(folder);
    // On Unix a directory needs read permission to list its names and execute permission to reach
    // the files in it. Failing here gives nullopt, which a caller can tell from an empty folder.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return std::nullopt;
    // Name order ignoring case is what the file browser of the older system
    // listed; readdir order here would differ from run to run. Regular files
    // only (a link to one counts): a pipe, socket or device is no song.
    QStringList names;
    const QFileInfoList found =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : found)
        if (file.isFile())
            names.append(file.fileName());
    return names;
}

bool FolderScan::isRegularFile(const QString &path)
{
    return QFileInfo(path).isFile();
}

QList<SongEntry> FolderScan::keep(const QString &folder, const QStringList &names,
                                  const QStringList &extensions)
{
    QList<SongEntry> out;
    for (const QString &name : names) {
        if (extensions.contains(Format::extension(name), Qt::CaseSensitive))
            out.append(SongEntry{Format::baseName(name), join(folder, name)});
    }
    return out;
}

QString FolderScan::join(const QString &folder, const QString &fileName)
{
    const QChar sep = QDir::separator();
    // A folder such as "/" already ends in a separator: "/" and "a.mp3" give "/a.mp3", not
    // "//a.mp3".
    if (folder.endsWith(sep) || folder.endsWith(QLatin1Char('/')))
        return folder + fileName;
    return folder + sep + fileName;
}

SongEntry FolderScan::entryFor(const QString &path)
{
    return SongEntry{Format::baseName(path), path};
}

QString FolderScan::cutAtNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    // Without a NUL indexOf gives -1 and the whole text is kept.
    return nul < 0 ? text : text.left(nul);
}

} // namespace songlist
