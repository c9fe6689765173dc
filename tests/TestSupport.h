#pragma once
// Helpers every test folder uses: where the shared sound fixtures and the built
// program live, and small sound files made on the spot.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace testsupport
{

// A temporary program folder that outlives several program runs in it, with
// the built engine linked in as the program finds it beside itself. Readable
// by the unprivileged user the read-only cases run as.
class ProgramFolder
{
  public:
    // withEngine false: a folder without the engine library.
    explicit ProgramFolder(bool withEngine = true);
    QString path() const { return dir.path(); }
    QString file(const QString &name) const { return dir.filePath(name); }
    // Replaces the file's bytes; a write that fails fails the test.
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;

  private:
    QTemporaryDir dir;
};

// A 16-bit 440 Hz tone as a WAV file (libsndfile); false when it cannot be written.
// hz and amplitude (of full scale) make other tones.
bool writeToneWav(const QString &path, double seconds, int rate = 8000, int channels = 1, double hz = 440.0,
                  double amplitude = 0.3);

// The folder of real sound files that no tool here can make; empty when missing.
QString fixturesDir();
// Why fixturesDir() is empty.
std::string fixturesMissing();
// True when LIRANDEL_REQUIRE_FIXTURES=1 (CI sets it): a missing folder fails.
bool fixturesRequired();
// The folder holding the built program and libvbmp3.so.
QString binDir();

} // namespace testsupport

// Ends a test that reads the shared fixtures when their folder is missing: a
// failure where they are required, otherwise a skip that says why.
#define LIRANDEL_NEED_FIXTURES()                                                                             \
    do {                                                                                                     \
        if (testsupport::fixturesDir().isEmpty()) {                                                          \
            if (testsupport::fixturesRequired())                                                             \
                FAIL() << testsupport::fixturesMissing() << "; LIRANDEL_REQUIRE_FIXTURES=1 needs it";        \
            GTEST_SKIP() << testsupport::fixturesMissing();                                                  \
        }                                                                                                    \
    } while (false)
