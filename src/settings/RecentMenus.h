#pragma once
// The captions of the recent-file menu (mFileHistoryFileNum(0..4)) and the
// recent-folder menu (mFileHistoryFolderNum(0..2)) with their fill counts
// HisFileFrag and HisFolderFrag. A filled item's caption is the full path; an
// unfilled one reads "3 - NothingPath" / "2 - NothingFolder". The shifting rules
// of the open commands work on this model; the menus show it.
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
    // item count, which the menus then treat as "all filled".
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
