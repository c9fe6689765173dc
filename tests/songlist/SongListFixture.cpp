#include "SongListFixture.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <cmath>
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
    const int channels = 2;
    const int frames = int(seconds * rate);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        for (int c = 0; c < channels; ++c)
            out << v;
    }
    QByteArray file;
    QDataStream h(&file, QIODevice::WriteOnly);
    h.setByteOrder(QDataStream::LittleEndian);
    h.writeRawData("RIFF", 4);
    h << quint32(36 + data.size());
    h.writeRawData("WAVEfmt ", 8);
    h << quint32(16) << quint16(1) << quint16(channels) << quint32(rate) << quint32(rate * channels * 2)
      << quint16(channels * 2) << quint16(16);
    h.writeRawData("data", 4);
    h << quint32(data.size());
    file += data;
    return writeBytes(path, file);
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

QByteArray SongListFixture::listBytes(const QList<songlist::SongEntry> &entries)
{
    QByteArray out;
    for (const auto &e : entries)
        out += "\"" + e.name.toUtf8() + "\"\r\n\"" + e.path.toUtf8() + "\"\r\n";
    return out;
}

} // namespace songlisttest
