/*
 * Builds display strings on demand through independent functions that keep no state.
 */
#include "VersionInfo.h"

#include <pwd.h>
#include <unistd.h>

namespace desktop
{

QString VersionInfo::programLine()
{
    return QStringLiteral("Lirandel - %1.%2").arg(LIRANDEL_VERSION_MAJOR).arg(LIRANDEL_VERSION_MINOR);
}

QString VersionInfo::engineLine(int engineVersion)
{
    return QStringLiteral("VBMP3 - ") + QString::number(engineVersion);
}

QString VersionInfo::copyrightLine()
{
    return QStringLiteral("Copyright (C) 2026 Lirandel");
}

QString VersionInfo::userName()
{
    // getpwuid returns static storage that a later call may overwrite, so the name is copied at
    // once.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    // Gives an empty string when USER is unset too.
    return qEnvironmentVariable("USER");
}

} // namespace desktop
