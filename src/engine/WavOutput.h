#pragma once
// "wav:PATH": unpaced; writes exactly the frames that would be heard, as a
// 32-bit float WAV whose header is kept up to date after every block, so the
// file is complete whenever the track has ended.
#include "NullOutput.h"

struct sf_private_tag;

namespace engine
{

class WavOutput : public NullOutput
{
  public:
    explicit WavOutput(std::string path) : NullOutput(false), path_(std::move(path)) {}
    ~WavOutput() override;

    bool open(int sampleRate, int channels, FrameSource *source, std::string *error) override;

  private:
    void consume(const float *frames, long count) override;

    std::string path_;
    sf_private_tag *file_ = nullptr; // written by the output thread only, between open and close
};

} // namespace engine
