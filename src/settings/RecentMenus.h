#pragma once
// The captions of the recent-file menu (mFileHistoryFileNum(0..4)) and the
// recent-folder menu (mFileHistoryFolderNum(0..2)) with their fill counts
// HisFileFrag and HisFolderFrag. A filled item's caption is the full path; an
// unfilled one reads "3 - NothingPath" / "2 - NothingFolder"; a filled one whose
// key was missing from Setting.ini is empty. The shifting rules of the open
// commands work on this model; the menus show it as it is.
#include <QObject>
#include <QString>
#include <QStringList>

namespace settings
{

class RecentMenus : public QObject
{
    Q_OBJECT
  public:
    static constexpr int FileItems = 5;
    static constexpr int FolderItems = 3;

    explicit RecentMenus(QObject *parent = nullptr);

    QString fileCaption(int index) const { return files.value(index); }
    QString folderCaption(int index) const { return folders.value(index); }
    QStringList fileCaptions() const { return files; }
    QStringList folderCaptions() const { return folders; }
    void setFileCaption(int index, const QString &caption);
    void setFolderCaption(int index, const QString &caption);

    // Stored as unsigned 8-bit values; a hand-edited file may hold more than the
    // item count: every item then counts as filled, and opening a file records
    // nothing (only a count below the item count fills, only a count equal to
    // it shifts).
    int HisFileFrag() const { return fileCount; }
    int HisFolderFrag() const { return folderCount; }
    void setHisFileFrag(int count);
    void setHisFolderFrag(int count);

    // The placeholder captions of start-up: every file item from HisFileFrag on
    // reads its number and " - NothingPath", every folder item from
    // HisFolderFrag on its number and " - NothingFolder".
    void applyPlaceholders();
    static QString filePlaceholder(int index);
    static QString folderPlaceholder(int index);

  signals:
    void changed();

  private:
    QStringList files;
    QStringList folders;
    int fileCount = 0;
    int folderCount = 0;
};

} // namespace settings
