#pragma once
// The engine reads files by path, so each fuzz input is written to a file of
// its own in a private folder first.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzinput
{

// Writes the input to this process's scratch file (name ends in extension) and
// returns its path.
std::string writeInput(const uint8_t *data, size_t size, const char *extension);

// A second file name in the same folder (for what a target writes itself).
std::string scratchPath(const char *extension);

} // namespace fuzzinput
