#pragma once
// The benchmarks' shell: every document, address and program "opens" at
// once, and nothing is started.
#include <QString>
#include <QStringList>

#include "common/Shell.h"

namespace bench
{

class QuietShell : public common::Shell
{
  public:
    bool openPath(const QString &) override { return true; }
    bool openUrl(const QString &) override { return true; }
    bool startProgram(const QString &, const QStringList &) override { return true; }
};

} // namespace bench
