#pragma once
// The desktop around the player: documents, folders and web addresses opened
// with their default program, and programs started by name.
#include <QString>
#include <QStringList>

namespace common
{

class Shell
{
  public:
    virtual ~Shell() = default;
    // Opens a file or folder with the desktop's default application.
    virtual bool openPath(const QString &path) = 0;
    virtual bool openUrl(const QString &url) = 0;
    // Starts a program by name, detached; false when it cannot be started.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};

} // namespace common
