#pragma once
// The engine's conversions: WAV -> MP3, the open file -> WAV, MP3 <-> RMP. One
// runs at a time, on a worker thread. Each writes a temporary file in the
// target's folder and renames it into place only when complete, never over an
// existing file; a stopped or failed job leaves nothing behind.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ConvertersProgress.h"
#include "ConvertersTempFile.h"
#include "EncodeMp3.h"

namespace engine
{

class Converters
{
  public:
    enum State { Idle = 0, Running = 1, Finished = 2, Failed = 3 };

    static Converters &instance();
    ~Converters();

    // Each start call checks what it can at once (source readable, target free,
    // folder writable) and fails with *error; a later failure of the running job
    // shows as state Failed and in the engine's last error. Any thread.
    bool encodeOpen(const std::string &source, int *settings, std::string *error);
    bool encodeStart(const std::string &target, std::string *error);
    bool decodeWave(const std::string &source, const std::string &target, std::string *error);
    bool changeRmp(const std::string &path, std::string *error);
    bool changeMp3(const std::string &path, std::string *error);

    // Ends a running encode and removes its partial output; nothing otherwise. Any thread.
    void encodeStop();
    // Ends whatever runs (engine shutdown). Any thread.
    void stopAll();

    State state(int *percent) const;

    // The file beside path with its extension replaced (or added). Any thread.
    static std::string sibling(const std::string &path, const std::string &extension);

  private:
    enum class Kind { None, Encode, Decode, Change };
    struct Job; // the work of one conversion, run on the worker

    bool start(Kind kind, const std::string &target, std::unique_ptr<Job> job, std::string *error);
    void stopLocked();

    mutable std::mutex mutex_; // guards worker_, kind_, pendingSource_, pendingSettings_
    std::thread worker_;
    Kind kind_ = Kind::None;
    std::optional<std::string> pendingSource_;
    EncodeSettings pendingSettings_;
    ConvertersProgress progress_;
    std::atomic<int> state_{Idle};
};

} // namespace engine
