// What a person hears: the equalizer's bands played through the real engine
// to its wav: output and measured.
#include "EqualizerFixture.h"

namespace equalizertest
{
namespace
{

constexpr double Amplitude = 0.1; // room for +12 dB without clipping

QString tone(const Equalizer &f, double hz, int channels = 1)
{
    const QString path = f.file(QStringLiteral("tone%1-%2.wav").arg(hz).arg(channels));
    if (!testsupport::writeToneWav(path, 2.0, 44100, channels, hz, Amplitude))
        return QString();
    return path;
}

// The level of the tone as heard, against the tone as written.
double gainDb(const Equalizer &f, double hz)
{
    const QString in = tone(f, hz);
    const Sound heard = render(sharedEngine(), in);
    const Sound source = readWav(in);
    if (heard.frames() == 0 || source.frames() == 0)
        return -1000;
    return decibels(heard.middleRms() / source.middleRms());
}

TEST(Heard, TheOneKilohertzThumbAtTheTopRaisesAOneKilohertzToneTwelveDecibels)
{
    ASSERT_TRUE(sharedEngine().isLoaded()) << sharedEngine().errorString().toStdString();
    // By the slider and by its box: both reach the engine at once.
    for (const char *way : {"slider", "box"}) {
        Equalizer f;
        EXPECT_NEAR(gainDb(f, 1000), 0.0, 0.1) << way;
        if (QByteArray(way) == "slider")
            f.eq.setSliderPosition(5, -128);
        else
            f.eq.setBoxText(5, QStringLiteral("128"));
        EXPECT_NEAR(gainDb(f, 1000), 12.0, 1.0) << way;
        EXPECT_NEAR(gainDb(f, 125), 0.0, 1.0) << way;
    }
}

TEST(Heard, InvertTurnsABoostIntoACutAndTwiceGivesBackTheSound)
{
    ASSERT_TRUE(sharedEngine().isLoaded());
    Equalizer f;
    f.eq.setSliderPosition(5, -128);
    const double boosted = gainDb(f, 1000);
    EXPECT_NEAR(boosted, 12.0, 1.0);
    f.eq.invert();
    EXPECT_NEAR(gainDb(f, 1000), -12.0, 1.0);
    f.eq.invert();
    EXPECT_NEAR(gainDb(f, 1000), boosted, 0.05);
}

TEST(Heard, ApplyingNormalPassesTheSoundBitForBit)
{
    ASSERT_TRUE(sharedEngine().isLoaded());
    Equalizer f;
    const QString in = tone(f, 1000, 2);
    const Sound source = readWav(in);
    ASSERT_GT(source.frames(), 0);
    for (int i = 0; i < 10; ++i)
        f.eq.setSliderPosition(i, i % 2 ? -60 : 40);
    f.eq.setPresetName(QStringLiteral("Shaped"));
    f.eq.addPreset();
    f.eq.mEditGraphicEqualizer();
    f.eq.selectPreset(1);
    f.eq.apply();
    EXPECT_FALSE(render(sharedEngine(), in).samples == source.samples);
    f.eq.selectPreset(0);
    f.eq.apply();
    EXPECT_EQ(f.bands(), QStringList(10, "0"));
    const Sound heard = render(sharedEngine(), in);
    ASSERT_EQ(heard.rate, source.rate);
    ASSERT_EQ(heard.samples.size(), source.samples.size());
    EXPECT_TRUE(heard.samples == source.samples);
}

} // namespace
} // namespace equalizertest
