#pragma once
// Sound files made on the spot for the engine tests: sine tones written with
// libsndfile and encoded to MP3 with LAME and to MP2 with TwoLAME, plus a reader
// for the float WAV files the engine renders and small measurements on them.
#include <string>
#include <vector>

namespace enginetest
{

enum class WavFormat { Pcm8, Pcm16, Pcm24, Pcm32, Float };

// Interleaved float frames of a sine tone (amplitude of full scale 1.0).
std::vector<float> toneSamples(double freqHz, double seconds, int rate, int channels, double amplitude = 0.5);

// Each returns false when the file cannot be written.
bool writeWav(const std::string &path, const std::vector<float> &interleaved, int rate, int channels,
              WavFormat format = WavFormat::Pcm16);
bool writeToneWav(const std::string &path, double freqHz, double seconds, int rate = 44100, int channels = 2,
                  WavFormat format = WavFormat::Pcm16, double amplitude = 0.5);
// kbps 0 = VBR (quality 2); otherwise CBR at that bit rate. Written with a LAME
// tag, so a gapless decoder gives back exactly seconds * rate frames.
bool writeToneMp3(const std::string &path, double freqHz, double seconds, int rate = 44100, int channels = 2,
                  int kbps = 128, double amplitude = 0.5);
bool writeMp3(const std::string &path, const std::vector<float> &interleaved, int rate, int channels,
              int kbps);
// The MP3 bytes of the samples; empty when LAME refuses.
struct Mp3Encoding {
    int kbps = 128;              // 0 = VBR quality 2
    bool encoderTag = true;      // the LAME tag with delay and padding
    bool freeFormat = false;     // only with a bit rate
    int quality = -1;            // LAME's algorithm quality; -1 = its default
    bool findReplayGain = false; // LAME measures the gain and keeps it in its tag
    // Where to put the encoder's delay and padding (frames), when given.
    int *delay = nullptr;
    int *padding = nullptr;
};
std::string encodeMp3(const std::vector<float> &interleaved, int rate, int channels, const Mp3Encoding &e);
bool writeToneMp2(const std::string &path, double freqHz, double seconds, int rate = 44100, int channels = 2,
                  int kbps = 192, double amplitude = 0.5);

// Any libsndfile container and encoding (format = major | subtype).
bool writeSndfile(const std::string &path, const std::vector<float> &interleaved, int rate, int channels,
                  int format);
// Bytes that are no sound file, the same for the same seed.
std::string randomBytes(size_t n, unsigned seed);

// Writes bytes as they are (for damaged files).
bool writeBytes(const std::string &path, const std::string &bytes);
std::string readBytes(const std::string &path);

struct Sound {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
    // One channel's samples from frame 'from' to 'to' (-1 = the end).
    std::vector<float> channel(int c, long from = 0, long to = -1) const;
};
// Reads any WAV libsndfile reads, as float; rate 0 when it cannot.
Sound readWav(const std::string &path);

// Measurements on one channel's samples.
double rms(const std::vector<float> &x);
double peak(const std::vector<float> &x);
// Frequency from the count of rising zero crossings.
double zeroCrossingHz(const std::vector<float> &x, int rate);

} // namespace enginetest
