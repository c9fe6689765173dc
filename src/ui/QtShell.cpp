/*
 * Hands paths, addresses and programs to the desktop, refusing empty ones with false before Qt is
 * called.
 */
#include "ui/QtShell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace ui
{

bool QtShell::openPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtShell::openUrl(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    // A bare name such as "readme.html" parses as a valid relative address, so the scheme is
    // checked too.
    if (!address.isValid() || address.scheme().isEmpty())
        return false;
    return QDesktopServices::openUrl(address);
}

bool QtShell::startProgram(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

} // namespace ui
