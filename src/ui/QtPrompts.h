#pragma once
// The logic's message boxes and file dialogs, shown with Qt's own dialogs over
// the window the user is working in. A dialog the logic opens without a folder
// of its own starts where the user last chose a file or folder in this run, as
// the desktop's own dialogs do (the first one starts in the working folder).
#include <QPointer>
#include <QWidget>

#include "common/Prompts.h"

namespace ui
{

class QtPrompts : public common::Prompts
{
  public:
    // The window a box belongs to when no other window is active.
    void setMainWindow(QWidget *window) { mainWindow = window; }
    // The window a dialog named as the Song List's belongs to.
    void setSongListWindow(QWidget *window) { songListWindow = window; }

    common::Answer message(const common::MessageBox &box) override;
    QString openFile(const common::FileDialog &dialog) override;
    QStringList openFiles(const common::FileDialog &dialog) override;
    QString saveFile(const common::FileDialog &dialog) override;
    QString chooseFolder(const QString &title, const QString &start) override;

    // "Name (*.mp3;*.wav)" as Qt's dialogs read it: "Name (*.mp3 *.wav)".
    static QString qtFilter(const QString &filter);

    // Where a dialog asked to open in `folder` starts.
    QString startFolder(const QString &folder) const;

  private:
    QWidget *owner() const;
    QWidget *owner(common::FileDialog::Owner named) const;
    // Keeps the folder of a chosen file (or the chosen folder) for the next dialog.
    void remember(const QString &chosen, bool isFolder);
    QPointer<QWidget> mainWindow;
    QPointer<QWidget> songListWindow;
    QString lastFolder;
};

} // namespace ui
