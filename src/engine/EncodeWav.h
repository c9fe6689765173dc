#pragma once
// The open file -> 16-bit PCM WAV (libsndfile): the decode conversion's work.
#include <string>

#include "ConvertersProgress.h"
#include "Decoder.h"

namespace engine
{

class EncodeWav
{
  public:
    // Writes every frame of decoder into fd (an empty file) as 16-bit WAV at the
    // decoder's rate and channels. Worker thread.
    static bool run(Decoder *decoder, int fd, ConvertersProgress *progress, std::string *error);
};

} // namespace engine
