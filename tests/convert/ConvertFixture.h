#pragma once
// The program's logic in a temporary program folder, started, with helpers to
// make the files a conversion needs and to wait for the engine's job.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

#include "ProgramFixture.h"
#include "convert/Conversions.h"

namespace converttest
{

using convert::Conversions;
using Outcome = convert::Conversions::Outcome;
using playertest::Program;
using testsupport::ProgramFolder;

struct ConvertTest : ::testing::Test {
    ProgramFolder folder;
    std::unique_ptr<Program> p;
    Conversions *c = nullptr;
    // The folder the sound files and the outputs go to (not the program folder,
    // whose data files the Save-As dialog refuses).
    QString music;

    void SetUp() override;
    void TearDown() override;

    QString file(const QString &name) const { return QDir(music).filePath(name); }
    // A tone WAV; the path.
    QString wav(const QString &name, double seconds = 1.0, int rate = 22050, int channels = 2);
    // An MP3 made from a tone by the engine's own encode; the path.
    QString mp3(const QString &name, double seconds = 1.0);
    // Opens the file as the current track, stopped.
    void open(const QString &path);
    // Plays the current track in real time (null output), so it stays playing.
    void playLong();
    // Polls until the job is no longer running (or a minute passed).
    Outcome finish();
    // The names in the music folder, hidden ones too.
    QStringList names() const;
    static QByteArray bytes(const QString &path);
};

} // namespace converttest
