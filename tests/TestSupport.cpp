#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>

namespace testsupport {

QString fixturesDir()
{
    QFileInfo fi(QStringLiteral(LIRANDEL_FIXTURES_DIR));
    return fi.isDir() ? fi.canonicalFilePath() : QString();
}

QString binDir()
{
    return QStringLiteral(LIRANDEL_BIN_DIR);
}

} // namespace testsupport
