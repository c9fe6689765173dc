#pragma once
// The benchmarks' prompts: nothing waits for a person. Every box is answered
// Ok and counted (a start-up that shows one has failed), the folder dialog
// gives `folder`, and every file dialog is cancelled.
#include <QString>
#include <QStringList>

#include "common/Prompts.h"

namespace bench
{

class QuietPrompts : public common::Prompts
{
  public:
    int shown = 0;
    QString folder;

    common::Answer message(const common::MessageBox &) override
    {
        ++shown;
        return common::Answer::Ok;
    }
    QString openFile(const common::FileDialog &) override { return {}; }
    QStringList openFiles(const common::FileDialog &) override { return {}; }
    QString saveFile(const common::FileDialog &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return folder; }
};

} // namespace bench
