#pragma once
// WAV in every form libsndfile reads (8/16/24/32-bit PCM, float, the
// compressed forms) and the other containers it knows by their content.
// More than two channels are mixed down to stereo (see StereoMix).
#include <array>
#include <optional>
#include <vector>

#include "Decoder.h"
#include "SoundFile.h"

struct sf_private_tag;
struct SF_VIRTUAL_IO;
struct SF_INFO;

namespace engine
{

class PcmDecoder : public Decoder
{
  public:
    // Null with *error set when libsndfile cannot read the file or its format
    // is outside StreamFormat. unsizedDataAt: where a data chunk's size field
    // says 0 although sound follows (-1: none); such a file is read as if the
    // field held the bytes to the end. Any thread.
    static std::unique_ptr<PcmDecoder> open(const std::string &path, int64_t unsizedDataAt,
                                            std::string *error);
    ~PcmDecoder() override;

    const StreamInfo &info() const override { return info_; }
    long read(float *interleaved, long maxFrames) override;
    bool seek(int64_t frame) override;

  private:
    // libsndfile reads the file through virtual I/O over the opened
    // descriptor; a WAV whose data size is 0 gets that size (and the RIFF
    // size) as the file's real length gives them, laid over the bytes read.
    struct Source {
        explicit Source(SoundFile f) : file(std::move(f)) {}
        SoundFile file;
        int64_t pos = 0;
        int64_t riffSizeAt = 4;
        int64_t dataSizeAt = -1;
        unsigned char riffSize[4] = {};
        unsigned char dataSize[4] = {};
    };

    explicit PcmDecoder(SoundFile file) : source_(std::move(file)) {}
    static ::SF_VIRTUAL_IO &virtualIo();
    // (Re)opens the file at its start. The thread that reads the decoder.
    bool openFile(::SF_INFO *sf);
    long readFrames(float *interleaved, long maxFrames);

    Source source_;
    sf_private_tag *file_ = nullptr;
    bool seekable_ = true;
    int64_t position_ = 0; // frames read since the start, for formats libsndfile cannot seek
    int fileChannels_ = 0;
    std::vector<std::array<float, 2>> mix_; // per file channel: its weight in left and right
    StreamInfo info_;
    std::vector<float> wide_; // frames of more than two channels before the mix; frames skipped by a seek
};

} // namespace engine
