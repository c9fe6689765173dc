/*
 * Maps an output name to the object that takes the frames; makeOutput and isOutputSpec repeat the
 * same tests, so a new name must go into both.
 */
#include "Output.h"
#include "NullOutput.h"
#include "PortAudioOutput.h"
#include "WavOutput.h"

namespace engine
{

bool isOutputSpec(const std::string &spec)
{
    return spec == "default" || spec == "null" || spec == "null-fast" ||
           (spec.rfind("wav:", 0) == 0 && spec.size() > 4);
}

std::unique_ptr<Output> makeOutput(const std::string &spec, std::string *error)
{
    if (spec == "default")
        return std::make_unique<PortAudioOutput>();
    if (spec == "null")
        return std::make_unique<NullOutput>(true);
    if (spec == "null-fast")
        return std::make_unique<NullOutput>(false);
    // The bare prefix "wav:" is refused; "wav:a.wav" passes on "a.wav".
    if (spec.rfind("wav:", 0) == 0 && spec.size() > 4)
        return std::make_unique<WavOutput>(spec.substr(4));
    *error = "Unknown output: " + spec;
    return nullptr;
}

} // namespace engine
