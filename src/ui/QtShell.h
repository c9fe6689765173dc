#pragma once
// The desktop around the player through Qt: documents and folders open with
// the desktop's default application, programs start detached. Paths and
// addresses are handed over as single arguments, never through a shell.
#include "common/Shell.h"

namespace ui
{

class QtShell : public common::Shell
{
  public:
    bool openPath(const QString &path) override;
    bool openUrl(const QString &url) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
};

} // namespace ui
