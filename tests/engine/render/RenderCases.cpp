// render_cases: renders a fixed set of playbacks (settings, transport calls
// made at set places, gapless lists) to raw float files, so that two builds of
// the engine can be compared sample for sample (scripts/render-compare).
//
//   render_cases inputs DIR        writes the sound files the cases play
//   render_cases render DIR OUT    plays every case from DIR into OUT
//
// Each case plays through the engine's own playback into an output that
// takes frames only when the driver pulls them. A transport call is made
// once the output has taken up to its place and the ring in front of it has
// filled and stands still: the render thread is then waiting for room in the
// middle of a block, so the call is applied after that same block in every
// run, whatever the machine's load. What the output took goes to OUT/NAME.f32
// (interleaved 32-bit floats); the positions and states the playback told on
// the way go to OUT/NAME.txt.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Analyzer.h"
#include "Decoder.h"
#include "Output.h"
#include "Parameters.h"
#include "Playback.h"
#include "ReplayGain.h"
#include "ToneFiles.h"

namespace
{

constexpr int kRate = 44100;
// The playback's ring: full, its render thread waits for room.
constexpr long kRingFrames = 16384;
constexpr long kTake = 4096;

// Takes frames only when pulled by the driver.
class PulledOutput : public engine::Output
{
  public:
    explicit PulledOutput(std::vector<float> &samples) : samples(samples) {}
    bool open(int, int channels, engine::FrameSource *source, std::string *) override
    {
        source_ = source;
        channels_ = channels;
        return true;
    }
    void start() override {}
    void stop() override {}
    int64_t heardFrames() const override { return taken_.load(); }
    bool realTime() const override { return false; }
    bool wakesProducer() const override { return true; }

    long ready() const { return source_->framesReady(); }
    // Takes up to frames, appending them to what was taken.
    long take(long frames)
    {
        std::vector<float> block(static_cast<size_t>(frames) * channels_);
        const long got = source_->pull(block.data(), frames);
        samples.insert(samples.end(), block.begin(), block.begin() + got * channels_);
        taken_.fetch_add(got);
        source_->framesTaken();
        return got;
    }
    int64_t taken() const { return taken_.load(); }

    // Outlives the output, which goes with the playback.
    std::vector<float> &samples;

  private:
    engine::FrameSource *source_ = nullptr;
    int channels_ = 2;
    std::atomic<int64_t> taken_{0};
};

struct Settings {
    int pitch = 100;
    int speed = 1;
    int volume = 100;
    bool bands = false;
    bool fadeIn = false;
    bool fadeOut = false;
    bool skipSilence = false;
    int gainMode = 0;
};

struct Action {
    int64_t at; // output frame at which it is made
    std::function<void(engine::Playback &)> call;
    bool drainAfter = false; // take everything the playback renders before going on
};

struct Case {
    std::string name;
    std::vector<std::string> files;
    Settings settings;
    std::vector<Action> actions;
};

class Driver
{
  public:
    Driver(engine::Playback &playback, PulledOutput &output) : playback_(playback), output_(output) {}

    // One take: of a full ring (its render thread waits for room in the
    // middle of a block), else, once it stands still (the song's end, a
    // pause), of what it holds. Taking only then keeps where the render
    // thread's blocks begin, and when it reads its decoder ahead, the same in
    // every run. Returns the frames taken.
    long step(int64_t most)
    {
        if (output_.ready() < kRingFrames)
            settle();
        const long ready = output_.ready();
        if (ready == 0)
            return 0;
        return output_.take(static_cast<long>(std::min<int64_t>({ready, kTake, most})));
    }

    // Until the ring is full or stands still.
    void settle()
    {
        long last = -1;
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            const long ready = output_.ready();
            if (ready >= kRingFrames)
                return;
            const auto now = std::chrono::steady_clock::now();
            if (ready != last) {
                last = ready;
                since = now;
            } else if (now - since > std::chrono::milliseconds(300)) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Takes frames until the output has taken `until` or the playback has
    // ended; the next songs of a list are handed as each change is heard.
    void takeUntil(int64_t until, const std::function<void()> &onChange)
    {
        int idle = 0;
        while (output_.taken() < until) {
            onChange();
            if (step(until - output_.taken()) > 0) {
                idle = 0;
                continue;
            }
            onChange();
            if (ended() || ++idle > 20)
                return;
        }
    }

    // Takes all the playback renders until it stands still with nothing left.
    void drain(const std::function<void()> &onChange)
    {
        do
            onChange();
        while (step(kTake) > 0);
    }

    bool ended() const
    {
        if (playback_.state() != engine::Playback::Stopped || output_.ready() > 0)
            return false;
        // Nothing more comes once the end is heard and the ring stays empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return playback_.state() == engine::Playback::Stopped && output_.ready() == 0;
    }

  private:
    engine::Playback &playback_;
    PulledOutput &output_;
};

std::vector<float> chirp(double seconds, double leadSilence)
{
    const long frames = std::lround(seconds * kRate);
    const long lead = std::lround(leadSilence * kRate);
    std::vector<float> x(static_cast<size_t>(frames) * 2, 0.0f);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    double phase = 0;
    for (long f = lead; f < frames; ++f) {
        const double t = static_cast<double>(f - lead) / kRate;
        const double hz = 110.0 * std::pow(2.0, t * 0.7);
        phase += 2 * M_PI * hz / kRate;
        const float s = static_cast<float>(0.45 * std::sin(phase));
        x[static_cast<size_t>(f) * 2] = s + noise(rng);
        x[static_cast<size_t>(f) * 2 + 1] = 0.8f * s + noise(rng);
    }
    return x;
}

std::vector<float> slice(const std::vector<float> &x, long from, long to)
{
    return std::vector<float>(x.begin() + from * 2, x.begin() + to * 2);
}

bool makeInputs(const std::string &dir)
{
    using namespace enginetest;
    const std::vector<float> sound = chirp(8.0, 0.8);
    const long n = static_cast<long>(sound.size() / 2);
    bool ok =
        writeWav(dir + "/chirp.wav", sound, kRate, 2) && writeMp3(dir + "/chirp.mp3", sound, kRate, 2, 128);
    const long cuts[] = {0, 70001, 150007, n};
    for (int i = 0; i < 3; ++i) {
        const std::vector<float> part = slice(sound, cuts[i], cuts[i + 1]);
        ok = ok && writeWav(dir + "/part" + std::to_string(i + 1) + ".wav", part, kRate, 2) &&
             writeMp3(dir + "/part" + std::to_string(i + 1) + ".mp3", part, kRate, 2, 0);
    }
    Mp3Encoding tagged;
    tagged.findReplayGain = true;
    ok = ok && writeBytes(dir + "/tagged.mp3", encodeMp3(sound, kRate, 2, tagged));
    return ok;
}

std::vector<Case> cases()
{
    using P = engine::Playback;
    const auto seekTo = [](int64_t frame) { return [frame](P &p) { p.seek(frame); }; };
    const auto pause = [](P &p) { p.pause(); };
    const auto resume = [](P &p) { p.resume(); };
    const auto play = [](P &p) { p.play(); };
    const auto stop = [](P &p) { p.stop(); };
    Settings pitchBands;
    pitchBands.pitch = 130;
    pitchBands.bands = true;
    Settings speed3;
    speed3.speed = 3;
    speed3.volume = 70;
    Settings skip2;
    skip2.skipSilence = true;
    skip2.speed = 2;
    Settings fades;
    fades.fadeIn = true;
    fades.fadeOut = true;
    Settings skip;
    skip.skipSilence = true;
    Settings gain;
    gain.gainMode = 1;
    Settings speed2vol;
    speed2vol.speed = 2;
    speed2vol.volume = 70;
    const std::vector<std::string> wavParts = {"part1.wav", "part2.wav", "part3.wav"};
    const std::vector<std::string> mp3Parts = {"part1.mp3", "part2.mp3", "part3.mp3"};
    const std::vector<std::string> mixed = {"part1.wav", "part2.mp3", "part3.wav"};
    return {
        {"plain-wav", {"chirp.wav"}, {}, {}},
        {"plain-mp3", {"chirp.mp3"}, {}, {}},
        {"pitch130-bands", {"chirp.mp3"}, pitchBands, {}},
        {"speed3-volume70", {"chirp.wav"}, speed3, {}},
        {"skip-silence-speed2", {"chirp.wav"}, skip2, {}},
        {"fade-in-out", {"chirp.wav"}, fades, {}},
        {"seek-while-playing", {"chirp.wav"}, {}, {{60000, seekTo(200000)}}},
        {"seek-while-playing-pitch", {"chirp.mp3"}, pitchBands, {{60000, seekTo(150000)}}},
        {"seek-twice-at-once",
         {"chirp.wav"},
         {},
         {{60000,
           [](P &p) {
               p.seek(100000);
               p.seek(250000);
           }}}},
        {"seek-past-end", {"chirp.wav"}, {}, {{30000, seekTo(100000000)}}},
        {"pause-resume", {"chirp.wav"}, {}, {{50000, pause, true}, {-1, resume}}},
        {"pause-resume-fades", {"chirp.wav"}, fades, {{120000, pause, true}, {-1, resume}}},
        {"pause-seek-resume", {"chirp.wav"}, {}, {{50000, pause, true}, {-1, seekTo(250000)}, {-1, resume}}},
        {"pause-resume-at-once",
         {"chirp.wav"},
         speed3,
         {{50000,
           [](P &p) {
               p.pause();
               p.resume();
           }}}},
        {"play-again-skip", {"chirp.wav"}, skip, {{90000, play}}},
        {"stop-then-play", {"chirp.wav"}, {}, {{70000, stop, true}, {-1, play}}},
        {"seek-fades", {"chirp.wav"}, fades, {{60000, seekTo(240000)}}},
        {"gapless-wav", wavParts, {}, {}},
        {"gapless-mp3", mp3Parts, {}, {}},
        {"gapless-mixed-pitch-bands", mixed, pitchBands, {}},
        {"gapless-wav-speed2-volume70", wavParts, speed2vol, {}},
        {"replaygain-track", {"tagged.mp3"}, gain, {}},
    };
}

bool renderCase(const Case &c, const std::string &in, const std::string &out)
{
    engine::Parameters params;
    params.pitchPercent = c.settings.pitch;
    params.speed = c.settings.speed;
    params.volumeLeft = c.settings.volume;
    params.volumeRight = c.settings.volume;
    params.fadeIn = c.settings.fadeIn;
    params.fadeOut = c.settings.fadeOut;
    params.skipLeadingSilence = c.settings.skipSilence;
    params.gainMode = c.settings.gainMode;
    if (c.settings.bands)
        params.setBands({40, 20, 0, -30, -60, 10, 50, 0, -20, 30});
    engine::Analyzer analyzer;
    std::string error;
    const std::string first = in + "/" + c.files[0];
    std::unique_ptr<engine::Decoder> decoder = engine::openDecoder(first, &error);
    if (!decoder) {
        std::fprintf(stderr, "%s: %s\n", c.name.c_str(), error.c_str());
        return false;
    }
    std::vector<float> samples;
    auto pulled = std::make_unique<PulledOutput>(samples);
    PulledOutput &output = *pulled;
    auto playback =
        engine::Playback::start(std::move(decoder), std::move(pulled), params, analyzer, &error, first);
    if (!playback) {
        std::fprintf(stderr, "%s: %s\n", c.name.c_str(), error.c_str());
        return false;
    }
    std::ofstream log(out + "/" + c.name + ".txt");
    const engine::StoredGain stored = engine::ReplayGain::read(first);
    playback->setStoredGain(stored);
    log << "stored track gain " << (stored.trackGain ? *stored.trackGain : 0.0) << "\n";
    size_t nextFile = 1;
    const auto handNext = [&] {
        if (nextFile < c.files.size()) {
            const std::string path = in + "/" + c.files[nextFile];
            std::string why;
            playback->setNext(engine::openDecoder(path, &why), path, true, engine::ReplayGain::read(path));
        } else {
            playback->setNext(nullptr, std::string());
        }
        ++nextFile;
    };
    if (c.files.size() > 1)
        handNext();
    int changes = 0;
    const auto onChange = [&] {
        if (playback->heardChanges() > changes) {
            ++changes;
            log << "change " << changes << " heard\n";
            handNext();
        }
    };
    Driver driver(*playback, output);
    // Right after a call the render thread may or may not have applied it,
    // so only what the call itself shows is told then: the state, and the
    // place of a paused track.
    const auto tell = [&](const char *when, bool atCall = false) {
        const int state = playback->state();
        log << when << ": taken " << output.taken() << " state " << state;
        if (!atCall || state == engine::Playback::Paused)
            log << " track frame " << playback->heardTrackFrame();
        log << " changes " << playback->heardChanges() << "\n";
    };
    playback->play();
    for (const Action &a : c.actions) {
        if (a.at >= 0) {
            driver.takeUntil(a.at, onChange);
            // The render thread waits for room in the middle of a block.
            driver.settle();
        }
        tell("before call");
        a.call(*playback);
        tell("after call", true);
        if (a.drainAfter) {
            driver.drain(onChange);
            tell("drained");
        }
    }
    driver.takeUntil(INT64_MAX / 2, onChange);
    tell("end");
    playback.reset();
    std::ofstream f(out + "/" + c.name + ".f32", std::ios::binary);
    f.write(reinterpret_cast<const char *>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    std::printf("%-30s %8ld frames\n", c.name.c_str(), static_cast<long>(samples.size() / 2));
    return static_cast<bool>(f);
}

} // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "inputs" && argc == 3)
        return makeInputs(argv[2]) ? 0 : 1;
    if (mode == "render" && argc >= 4) {
        bool ok = true;
        for (const Case &c : cases())
            if (argc == 4 || c.name == argv[4])
                ok = renderCase(c, argv[2], argv[3]) && ok;
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: render_cases inputs DIR | render DIR OUT [CASE]\n");
    return 2;
}
