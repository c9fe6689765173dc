#include "SongListFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

#include "TestSupport.h"
#include "songlist/ListFile.h"

namespace songlisttest
{

common::Engine *sharedEngine()
{
    static common::Engine *engine = [] {
        auto *e = new common::Engine;
        if (!e->load(testsupport::binDir()) || !common::Engine::ok(e->init())) {
            delete e;
            return static_cast<common::Engine *>(nullptr);
        }
        return e;
    }();
    return engine;
}

bool writeToneWav(const QString &path, double seconds, int rate)
{
    return testsupport::writeToneWav(path, seconds, rate, 2);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool unprivileged(bool &childPassed)
{
    if (geteuid() != 0)
        return true;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("runuser"),
                {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), filter});
    childPassed =
        child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return false;
}

void SongListFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    songs = std::make_unique<songlist::SongList>(dir.path(), prompts, shell, sharedEngine());
}

void SongListFixture::resetList()
{
    songs = std::make_unique<songlist::SongList>(dir.path(), prompts, shell, sharedEngine());
}

QString SongListFixture::file(const QString &name) const
{
    return dir.filePath(name);
}

QString SongListFixture::touched(const QString &name) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(writeBytes(path, {})) << path.toStdString();
    return path;
}

QByteArray SongListFixture::listBytes(const QList<songlist::SongEntry> &entries)
{
    QByteArray out;
    for (const auto &e : entries)
        out += "\"" + e.name.toUtf8() + "\"\r\n\"" + e.path.toUtf8() + "\"\r\n";
    return out;
}

} // namespace songlisttest
