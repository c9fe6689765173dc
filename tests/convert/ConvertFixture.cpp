#include "ConvertFixture.h"

#include <QElapsedTimer>
#include <QThread>

#include "common/Engine.h"
#include "player/Transport.h"
#include "settings/Options.h"

namespace converttest
{

void ConvertTest::SetUp()
{
    p = std::make_unique<Program>(folder);
    ASSERT_EQ(p->start(), player::Startup::Result::Running);
    c = &p->logic.conversions;
    p->options.setOn(settings::Options::OpenFileFastPlay, false);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("music")));
    music = folder.file(QStringLiteral("music"));
}

void ConvertTest::TearDown()
{
    // No job outlives its test: the next test's engine state starts idle.
    p->engine.encodeStop();
    // The wait is limited to a minute, so a job that hangs cannot block the test run.
    finish();
}

QString ConvertTest::wav(const QString &name, double seconds, int rate, int channels)
{
    const QString path = file(name);
    EXPECT_TRUE(testsupport::writeToneWav(path, seconds, rate, channels));
    return path;
}

QString ConvertTest::mp3(const QString &name, double seconds)
{
    const QString source = wav(QStringLiteral("for-") + name + QStringLiteral(".wav"), seconds);
    const QString path = file(name);
    int settings[4] = {0, 0, 0, 0};
    EXPECT_TRUE(p->engine.encodeOpen(source, settings));
    EXPECT_TRUE(p->engine.encodeStart(path));
    int percent = 0;
    QElapsedTimer t;
    t.start();
    while (p->engine.getConvertState(&percent) == 1 && t.elapsed() < 60000)
        QThread::msleep(5);
    EXPECT_EQ(p->engine.getConvertState(&percent), 2) << p->engine.lastError().toStdString();
    QFile::remove(source);
    return path;
}

void ConvertTest::open(const QString &path)
{
    p->open(path);
    ASSERT_EQ(p->state().CurrentTrackPath, path) << "the engine opens " << path.toStdString();
}

void ConvertTest::playLong()
{
    const QString path = file(QStringLiteral("long.wav"));
    ASSERT_TRUE(playertest::writeSilentWav(path, 600));
    p->engine.setOutput("null");
    open(path);
    p->player.transport().playPause();
    ASSERT_EQ(p->state().EngineState, 1);
}

Outcome ConvertTest::finish()
{
    QElapsedTimer t;
    t.start();
    c->poll();
    while (c->isRunning() && t.elapsed() < 60000) {
        QThread::msleep(5);
        c->poll();
    }
    return c->job().outcome;
}

// System entries include broken links. Sorting by name lets two listings be compared directly.
QStringList ConvertTest::names() const
{
    return QDir(music).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
}

QByteArray ConvertTest::bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace converttest
