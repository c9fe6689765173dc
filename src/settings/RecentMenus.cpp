/*
 * Holds the captions and fill counts of two fixed-length menus and emits changed() when one of
 * them really changes. The constructor fills both lists, and the setters replace items without
 * adding any. Set the counts before calling applyPlaceholders(), which starts from them.
 */
#include "RecentMenus.h"

namespace settings
{

RecentMenus::RecentMenus(QObject *parent) : QObject(parent)
{
    // The captions the menus are designed with, until LoadSettings sets them.
    for (int i = 0; i < FileItems; ++i)
        files.append(filePlaceholder(i));
    for (int i = 0; i < FolderItems; ++i)
        folders.append(folderPlaceholder(i));
}

void RecentMenus::setFileCaption(int index, const QString &caption)
{
    // The range tests stand first because files[index] must not be reached with a bad index.
    if (index < 0 || index >= FileItems || files[index] == caption)
        return;
    files[index] = caption;
    emit changed();
}

void RecentMenus::setFolderCaption(int index, const QString &caption)
{
    if (index < 0 || index >= FolderItems || folders[index] == caption)
        return;
    folders[index] = caption;
    emit changed();
}

void RecentMenus::setHisFileFrag(int count)
{
    if (fileCount == count)
        return;
    fileCount = count;
    emit changed();
}

void RecentMenus::setHisFolderFrag(int count)
{
    if (folderCount == count)
        return;
    folderCount = count;
    emit changed();
}

QString RecentMenus::filePlaceholder(int index)
{
    return QString::number(index + 1) + QStringLiteral(" - NothingPath");
}

QString RecentMenus::folderPlaceholder(int index)
{
    return QString::number(index + 1) + QStringLiteral(" - NothingFolder");
}

void RecentMenus::applyPlaceholders()
{
    // A count of 2 resets items 2 to 4; 5 or more resets none, and a negative count starts at 0.
    for (int i = std::max(fileCount, 0); i < FileItems; ++i)
        setFileCaption(i, filePlaceholder(i));
    for (int i = std::max(folderCount, 0); i < FolderItems; ++i)
        setFolderCaption(i, folderPlaceholder(i));
}

} // namespace settings
