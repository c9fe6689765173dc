#pragma once
// MPEG audio layers I, II and III through libmpg123, gapless (the encoder's
// delay and padding are removed, so the length is exact). It reads only the
// byte range the content probe found: the RIFF data chunk of an RMP file, or a
// bare stream from its first real frame.
#include <cstdio>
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

    // The window of the file mpg123 sees, as its reader callbacks use it.
    struct Window {
        FILE *file = nullptr;
        int64_t start = 0;
        int64_t end = 0;
        int64_t pos = 0;      // relative to start
        int64_t filePos = -1; // where the FILE stands, absolute
    };

  private:
    MpegDecoder() = default;

    Window window_;
    // The FILE's buffer: large, so that playing reads the file a few times a
    // minute rather than a few times a second. Outlives the FILE.
    std::vector<char> fileBuffer_;
    mpg123_handle_struct *handle_ = nullptr;
    StreamInfo info_;
    int skip_ = 0; // frames of decoder delay dropped at the start
};

} // namespace engine
