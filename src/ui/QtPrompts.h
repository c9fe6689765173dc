#pragma once
// The logic's message boxes and file dialogs, shown with Qt's own dialogs over
// the window the user is working in.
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

    common::Answer message(const common::MessageBox &box) override;
    QString openFile(const common::FileDialog &dialog) override;
    QStringList openFiles(const common::FileDialog &dialog) override;
    QString saveFile(const common::FileDialog &dialog) override;
    QString chooseFolder(const QString &title, const QString &start) override;

    // "Name (*.mp3;*.wav)" as Qt's dialogs read it: "Name (*.mp3 *.wav)".
    static QString qtFilter(const QString &filter);

  private:
    QWidget *owner() const;
    QPointer<QWidget> mainWindow;
};

} // namespace ui
