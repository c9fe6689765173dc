#pragma once
// WAV in every form libsndfile reads (8/16/24/32-bit PCM, float, the
// compressed forms) and the other containers it knows by their content.
// More than two channels are cut to the first two (front left and right).
#include <vector>

#include "Decoder.h"

struct sf_private_tag;

namespace engine
{

class PcmDecoder : public Decoder
{
  public:
    // Null with *error set when libsndfile cannot read the file. Any thread.
    static std::unique_ptr<PcmDecoder> open(const std::string &path, int64_t fileSize, std::string *error);
    ~PcmDecoder() override;

    const StreamInfo &info() const override { return info_; }
    long read(float *interleaved, long maxFrames) override;
    bool seek(int64_t frame) override;

  private:
    PcmDecoder() = default;

    sf_private_tag *file_ = nullptr;
    int fileChannels_ = 0;
    StreamInfo info_;
    std::vector<float> wide_; // holds frames of more than two channels before the cut
};

} // namespace engine
