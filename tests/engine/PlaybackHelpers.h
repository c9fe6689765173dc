#pragma once
// A fixture for tests that drive the engine through its C interface: every
// test starts and ends with neutral settings and no open file, and has a
// temporary folder for the files it makes.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "ToneFiles.h"
#include "vbmp3.h"

namespace enginetest
{

inline bool ok(int result)
{
    return (result & 0xFFFF) != 0;
}

// The engine's last error sentence (empty when there is none).
std::string lastError();

// Polls the state until it is 'state' or timeoutMs passes; true when reached.
bool waitForState(int state, int timeoutMs = 20000);

class EngineTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string &name) const;
    // Sets the ten bands and commits them.
    static void setBands(const int (&bands)[10]);
    static void setSoftVolume(int value);
    // Opens input with a wav: output, plays it to the end and reads back what
    // was rendered; rate 0 when any step fails.
    Sound render(const std::string &input, TrackInfo *info = nullptr);

    QTemporaryDir dir;
};

} // namespace enginetest
