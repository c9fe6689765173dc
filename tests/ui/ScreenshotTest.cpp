// The real program under a virtual X server: it starts, plays a tone, and its
// main window has the layout's size. scripts/screenshot does the work; this
// test runs it on the build's program.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestSupport.h"

TEST(Screenshot, RealProgramPlaysWithAMainWindowOfTheLayoutsSize)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    const QString bin = testsupport::binDir();
    if (!QFileInfo::exists(QDir(bin).filePath(QStringLiteral("lirandel"))))
        GTEST_SKIP() << "the program is not built in " << bin.toStdString();
    QTemporaryDir out;
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LIRANDEL_BIN"), bin);
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real X platform, not the tests' offscreen one
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral(LIRANDEL_SOURCE_DIR "/scripts/screenshot"), {out.path()});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString log = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("face 426x180"))) << log.toStdString();
    EXPECT_GT(QFileInfo(out.filePath(QStringLiteral("face.png"))).size(), 0);
}
