/*
 * Builds the surroundings each song list test runs in and reads or writes files byte for byte.
 * SetUp makes a SongList over a new temporary folder, joined to the scripted prompts, the
 * recording shell and the one engine shared by the whole process. The list is built even when that
 * engine is null, so a test that needs sound must check it first.
 */
#include "SongListFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TestSupport.h"
#include "songlist/ListFile.h"

namespace songlisttest
{

namespace
{

struct LoadedEngine {
    common::Engine *engine = nullptr;
    std::string problem;
};

const LoadedEngine &loadedEngine()
{
    // A local static runs its initialiser once, so a failed start is remembered too and not tried
    // again.
    static const LoadedEngine loaded = [] {
        auto *e = new common::Engine;
        if (!e->load(testsupport::binDir()))
            return LoadedEngine{nullptr, "the engine cannot be loaded from " +
                                             testsupport::binDir().toStdString() + ": " +
                                             e->errorString().toStdString()};
        if (!e->init())
            return LoadedEngine{nullptr, "the engine does not start: " + e->lastError().toStdString()};
        return LoadedEngine{e, {}};
    }();
    return loaded;
}

} // namespace

common::Engine *sharedEngine()
{
    return loadedEngine().engine;
}

std::string engineProblem()
{
    return loadedEngine().problem;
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
    // An unopenable file reads as empty, so a test for emptiness must check existence as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SongListFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    songs = std::make_unique<songlist::SongList>(dir.path(), prompts, shell, sharedEngine());
}

void SongListFixture::resetList()
{
    // The new list is constructed before the old one is destroyed; files in the folder carry over.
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
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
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
