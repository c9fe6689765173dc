#pragma once
// Prompts for tests: records every box and dialog and answers from queues.
#include <QList>
#include <QQueue>

#include "common/Prompts.h"
#include "common/Shell.h"

namespace testsupport
{

class ScriptedPrompts : public common::Prompts
{
  public:
    QList<common::MessageBox> boxes;   // every box shown, in order
    QQueue<common::Answer> answers;    // answers to boxes; Ok/Yes... default Ok for Ok boxes, No for YesNo
    QList<common::FileDialog> dialogs; // every file dialog shown
    QQueue<QString> files;             // answers to openFile/saveFile
    QQueue<QStringList> fileLists;     // answers to openFiles
    QQueue<QString> folders;           // answers to chooseFolder

    common::Answer message(const common::MessageBox &box) override;
    QString openFile(const common::FileDialog &dialog) override;
    QStringList openFiles(const common::FileDialog &dialog) override;
    QString saveFile(const common::FileDialog &dialog) override;
    QString chooseFolder(const QString &title, const QString &start) override;

    // The titles of the boxes shown so far.
    QStringList titles() const;
};

class RecordingShell : public common::Shell
{
  public:
    QStringList opened;  // paths and addresses, in order
    QStringList started; // "program arg arg"
    bool result = true;
    bool openPath(const QString &path) override
    {
        opened << path;
        return result;
    }
    bool openUrl(const QString &url) override
    {
        opened << url;
        return result;
    }
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        started << (QStringList{program} + arguments).join(QLatin1Char(' '));
        return result;
    }
};

} // namespace testsupport
