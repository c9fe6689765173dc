// The program's start-up and the equalizer: the presets load with the
// settings, with FastGEValueLoad on the stored EcoValue is what is heard, and
// what a run leaves is what the next run restores.
#include "EqualizerFixture.h"
#include "player/Monitor.h"
#include "program/ProgramLogic.h"

namespace equalizertest
{
namespace
{

TEST(StartupRestore, AStoredEcoValueIsHeardOnlyWithFastGEValueLoadOn)
{
    // The stored value ends in x, which is no number. With the option on it is read as 0 and
    // EcoValue is rewritten with that 0. With the option off the text keeps its x, which shows
    // that start-up left it alone.
    const struct Case {
        const char *option;
        double gainDb;
        const char *slider5;
        const char *EcoValue; // after start-up
    } cases[] = {
        {"1", 12.0, "-128", "0,0,0,0,0,-128,0,0,0,0"},
        {"0", 0.0, "0", "0,0,0,0,0,-128,0,0,0,x"},
    };
    for (const Case &c : cases) {
        // The first case leaves band 5 raised in the engine. Without this reset the second case,
        // which expects 0 dB, would still hear those 12 dB.
        flattenEngineBands(); // as a new process starts
        ProgramFolder folder;
        folder.write("Setting.ini", QByteArray("[LRD Option]\r\nFastGEValueLoad=") + c.option +
                                        "\r\nEcoValue=0,0,0,0,0,-128,0,0,0,x\r\n");
        folder.write("GEqualizer.dat", "\"Stored\"\r\n\"1\"\r\n\"2\"\r\n\"3\"\r\n\"4\"\r\n\"5\"\r\n\"6\"\r\n"
                                       "\"7\"\r\n\"8\"\r\n\"9\"\r\n\"10\"\r\n");
        testsupport::ScriptedPrompts prompts;
        testsupport::RecordingShell shell;
        program::ProgramLogic program(folder.path(), prompts, shell);
        ASSERT_EQ(program.startup.run(), player::Startup::Result::Running) << c.option;
        program.player.monitor().stop();
        const equalizer::GraphicEqualizer &eq = program.equalizer;
        // The preset list must load in both cases, because the option governs only the stored
        // sliders.
        EXPECT_EQ(eq.presets().nameList(), QStringList({"Normal", "Stored"})) << c.option;
        EXPECT_EQ(QString::number(eq.sliderPosition(5)), QString::fromLatin1(c.slider5)) << c.option;
        EXPECT_EQ(eq.EqualizerBands()[5], -eq.sliderPosition(5)) << c.option;
        EXPECT_EQ(program.settings.EcoValue, QString::fromLatin1(c.EcoValue)) << c.option;

        const QString in = folder.file("tone.wav");
        ASSERT_TRUE(testsupport::writeToneWav(in, 2.0, 44100, 1, 1000, 0.1));
        // Played through the program's own engine, so what is measured is what start-up set and
        // not only what the sliders show. At amplitude 0.1 a boost of 12 dB reaches about 0.4,
        // which does not clip.
        const Sound heard = render(program.engine, in);
        ASSERT_GT(heard.frames(), 0) << c.option;
        EXPECT_NEAR(decibels(heard.middleRms() / readWav(in).middleRms()), c.gainDb, 1.0) << c.option;
    }
}

TEST(StartupRestore, TheSlidersASaveLeavesAreWhereTheNextStartPutsThem)
{
    // The folder outlives both programs and is what carries the settings from one to the other.
    // The inner block destroys the first program before the second is built.
    ProgramFolder folder;
    {
        flattenEngineBands();
        testsupport::ScriptedPrompts prompts;
        testsupport::RecordingShell shell;
        program::ProgramLogic program(folder.path(), prompts, shell);
        ASSERT_EQ(program.startup.run(), player::Startup::Result::Running);
        program.player.monitor().stop();
        program.options.setOn(settings::Options::FastGEValueLoad, true);
        // Gives ten different positions, from -128 for slider 0 to 97 for slider 9, so that a
        // swapped or lost band would be noticed.
        for (int i = 0; i < 10; ++i)
            program.equalizer.setSliderPosition(i, 25 * i - 128);
        // The box shows the slider's position with the sign turned, so -7 replaces the 97 of
        // slider 9 with position 7, the last number expected below.
        program.equalizer.setBoxText(9, QStringLiteral("-7"));
        program.startup.exitProgram(); // AppEndSave is on by default
    }
    flattenEngineBands();
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingShell shell;
    program::ProgramLogic next(folder.path(), prompts, shell);
    ASSERT_EQ(next.startup.run(), player::Startup::Result::Running);
    next.player.monitor().stop();
    QStringList positions;
    for (int i = 0; i < 10; ++i)
        positions << QString::number(next.equalizer.sliderPosition(i));
    EXPECT_EQ(positions.join(','), QStringLiteral("-128,-103,-78,-53,-28,-3,22,47,72,7"));
    EXPECT_EQ(next.equalizer.boxText(9), QStringLiteral("-7"));
}

} // namespace
} // namespace equalizertest
