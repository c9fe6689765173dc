#pragma once
// The version window's texts, filled once per run: the program's version from
// the build, the engine's number, the copyright line and the signed-in user.
#include <QString>

namespace desktop
{

struct VersionInfo {
    // "Lirandel - " and the program's major.minor.
    static QString programLine();
    // "VBMP3 - " and the engine's vbmp3_getVersion number.
    static QString engineLine(int engineVersion);
    static QString copyrightLine();
    // The signed-in user: the account of the effective user, else $USER.
    static QString userName();
};

} // namespace desktop
