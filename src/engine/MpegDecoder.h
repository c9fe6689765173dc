#pragma once
// MPEG audio layers I, II and III through libmpg123, gapless (the encoder's
// delay and padding are removed, from the LAME header or else the iTunes
// gapless comment, so the length is exact). It reads only the
// byte range the content probe found: the RIFF data chunk of an RMP file, or a
// bare stream from its first real frame.
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "Decoder.h"

struct mpg123_handle_struct;

namespace engine
{

class MpegDecoder : public Decoder
{
  public:
    // Null with *error set when the range holds no decodable stream. Any thread.
    static std::unique_ptr<MpegDecoder> open(const std::string &path, int64_t start, int64_t end,
                                             std::string *error);
    ~MpegDecoder() override;

    const StreamInfo &info() const override { return info_; }
    long read(float *interleaved, long maxFrames) override;
    bool seek(int64_t frame) override;
    // The counted length once the count is in, else the one known at open.
    int64_t totalFrames() const override;

    // Called on the thread that counts a stream's length: before it reads the
    // file, and after the count is in (or given up). For tests, which hold the
    // count back to see the open return without it; empty by default.
    struct LengthCountHooks {
        std::function<void()> beforeCount;
        std::function<void()> afterCount;
    };
    static void setLengthCountHooks(LengthCountHooks hooks);

    // The window of the file mpg123 sees, as its reader callbacks use it.
    struct Window {
        FILE *file = nullptr;
        int64_t start = 0;
        int64_t end = 0;
        int64_t pos = 0;                         // relative to start
        int64_t filePos = -1;                    // where the FILE stands, absolute
        const std::atomic<bool> *stop = nullptr; // set: reads fail (the decoder is closing)
    };

  private:
    MpegDecoder() = default;
    void countLength();
    // The owner's first read or seek waits here for the count.
    void waitForCount();

    Window window_;
    // The FILE's buffer: large, so that playing reads the file a few times a
    // minute rather than a few times a second. Outlives the FILE.
    std::vector<char> fileBuffer_;
    mpg123_handle_struct *handle_ = nullptr;
    StreamInfo info_;
    int skip_ = 0; // frames of decoder (and, from the iTunes comment, encoder) delay dropped at the start
    // The song's length from the iTunes comment, which cuts the encoder's
    // padding off its end; -1: the stream's end is the song's. position_:
    // the song frame the next read returns.
    int64_t limit_ = -1;
    int64_t position_ = 0;
    // A long stream whose length no header gives (or whose header does not
    // match its size) is counted to the frame on a thread of its own, so the
    // open never reads the whole file: -1 until the count is in.
    std::atomic<int64_t> counted_{-1};
    std::atomic<bool> stopCount_{false};
    std::thread counter_;
};

} // namespace engine
