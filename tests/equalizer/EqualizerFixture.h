#pragma once
// The equalizer in a temporary program folder with scripted prompts and the
// real engine, and what the engine lets a person hear: a file played to its
// end through the wav: output and read back.
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "common/Engine.h"
#include "equalizer/GraphicEqualizer.h"

namespace equalizertest
{

using testsupport::ProgramFolder;

// The engine, loaded and initialised once for the run (null output).
common::Engine &sharedEngine();
// Flat bands in the engine, which keeps the last bands it took for as long as
// the process runs, from one program in it to the next.
void flattenEngineBands();

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    qsizetype frames() const { return channels ? qsizetype(samples.size()) / channels : 0; }
    // RMS of channel 0 over the middle half, clear of any glide at either end.
    double middleRms() const;
};

Sound readWav(const QString &path);
// Plays the file through the engine's wav: output to its end; an empty Sound
// when any step fails.
Sound render(common::Engine &engine, const QString &input);
double decibels(double ratio);

// One equalizer whose bands start flat in the engine.
struct Equalizer {
    Equalizer();
    ProgramFolder folder;
    testsupport::ScriptedPrompts prompts;
    QString EcoValue;
    equalizer::GraphicEqualizer eq{folder.path(), sharedEngine(), prompts, EcoValue};

    QString file(const QString &name) const { return folder.file(name); }
    QStringList positions() const;
    QStringList boxes() const;
    QStringList bands() const;
};

} // namespace equalizertest
