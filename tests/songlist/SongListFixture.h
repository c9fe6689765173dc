#pragma once
// A temporary program folder with the list files the tests write, scripted
// prompts, a recording shell and the real engine loaded from the build.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "ScriptedPrompts.h"
#include "common/Engine.h"
#include "songlist/SongList.h"

namespace songlisttest
{

// The engine, loaded and initialised once for the whole run; null when it
// cannot be, and then engineProblem() says why. A test that needs it fails:
//     ASSERT_TRUE(sharedEngine()) << engineProblem();
common::Engine *sharedEngine();
std::string engineProblem();

// A short 16-bit stereo tone as a WAV file, written byte by byte.
bool writeToneWav(const QString &path, double seconds, int rate = 8000);
bool writeBytes(const QString &path, const QByteArray &bytes);
QByteArray readBytes(const QString &path);

// Scripted prompts whose boxes stay open a while: the real boxes run their own
// event loop, in which the monitor keeps ticking. whileOpen runs once per box
// (not again for a box shown from inside it).
class TickingPrompts : public testsupport::ScriptedPrompts
{
  public:
    std::function<void()> whileOpen;
    common::Answer message(const common::MessageBox &box) override
    {
        if (whileOpen && !open) {
            open = true;
            whileOpen();
            open = false;
        }
        return ScriptedPrompts::message(box);
    }

  private:
    bool open = false;
};

class SongListFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    QString file(const QString &name) const;
    // An empty file of that name in the test folder, its folders made too: a
    // drop or a folder scan takes regular files only. Its path.
    QString touched(const QString &name) const;
    // The list files' byte form of (name, path) pairs.
    static QByteArray listBytes(const QList<songlist::SongEntry> &entries);
    void resetList(); // a fresh SongList over the same folder

    QTemporaryDir dir;
    TickingPrompts prompts;
    testsupport::RecordingShell shell;
    std::unique_ptr<songlist::SongList> songs;
};

} // namespace songlisttest
