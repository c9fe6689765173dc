#pragma once
// WAV in every form libsndfile reads (8/16/24/32-bit PCM, float, the
// compressed forms) and the other containers it knows by their content.
// More than two channels are mixed down to stereo (see StereoMix).
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "Decoder.h"
#include "SoundView.h"

struct sf_private_tag;
struct SF_INFO;

namespace engine
{

class PcmDecoder : public Decoder
{
  public:
    // Null with *error set when libsndfile cannot read the file or its format
    // is outside StreamFormat. libsndfile reads the engine's clean view of the
    // file (SoundView), never the file itself. Any thread.
    static std::unique_ptr<PcmDecoder> open(const std::string &path, std::string *error);
    ~PcmDecoder() override;

    const StreamInfo &info() const override { return info_; }
    long read(float *interleaved, long maxFrames) override;
    bool seek(int64_t frame) override;

  private:
    explicit PcmDecoder(std::shared_ptr<SoundView> view) : view_(std::move(view)) {}
    // (Re)opens the file at its start. The thread that reads the decoder.
    bool openFile(::SF_INFO *sf, std::string *error);
    long readFrames(float *interleaved, long maxFrames);
    static void bound(float *samples, long count);
    static constexpr float kMaxSample = 16.0f; // 24 dB over full scale

    std::shared_ptr<SoundView> view_;
    sf_private_tag *file_ = nullptr;
    bool seekable_ = true;
    int64_t position_ = 0; // frames read since the start, for formats libsndfile cannot seek
    int fileChannels_ = 0;
    std::vector<std::array<float, 2>> mix_; // per file channel: its weight in left and right
    StreamInfo info_;
    std::vector<float> wide_; // frames of more than two channels before the mix; frames skipped by a seek
};

} // namespace engine
