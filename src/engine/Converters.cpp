/*
 * Turns a request into a Job: the source is checked on the caller's thread, then start reserves a
 * temporary file and runs the Job on worker_. The worker reports through progress_ and the atomic
 * state_, so state needs no lock, while mutex_ serializes starting and stopping. Encoding takes
 * two calls: encodeOpen remembers a source and encodeStart uses it up. The worker sets Finished or
 * Failed itself; after a stop it leaves state_ alone and the thread that joined it sets Idle.
 */
#include "Converters.h"

#include <sys/stat.h>

#include <functional>
#include <stdexcept>

#include "ContentProbe.h"
#include "EncodeWav.h"
#include "EngineInternal.h"
#include "EngineThreads.h"
#include "RiffFile.h"
#include "RmpConvert.h"
#include "TagIO.h"

namespace engine
{

struct Converters::Job {
    std::function<bool(ConvertersTempFile *, ConvertersProgress *, std::string *)> run;
};

namespace
{

// lstat looks at the name itself, so a symbolic link pointing nowhere still counts as an occupied
// target.
bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

} // namespace

Converters &Converters::instance()
{
    static Converters converters;
    return converters;
}

Converters::~Converters()
{
    // A worker still running at exit would end the process through std::terminate.
    stopAll();
}

std::string Converters::sibling(const std::string &path, const std::string &extension)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // The dot must lie in the last path component and not begin it: with ".rmp", "/a.b/song"
    // becomes "/a.b/song.rmp" and "/a/.x" becomes "/a/.x.rmp".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

Converters::State Converters::state(int *percent) const
{
    // Read once, so the percentage and the returned state belong together. Failed keeps the
    // percentage the job had reached.
    const auto s = static_cast<State>(state_.load());
    if (percent)
        *percent = s == Idle ? 0 : s == Finished ? 100 : progress_.percent.load();
    return s;
}

// The caller holds mutex_. The worker's lambda does not take that lock, so joining here does not
// deadlock, but other callers wait until the job notices the flag.
void Converters::stopLocked()
{
    if (!worker_.joinable())
        return;
    progress_.stop = true;
    worker_.join();
    progress_.stop = false;
}

void Converters::encodeStop()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (kind_ != Kind::Encode || state_ != Running)
        return;
    stopLocked();
    // The job may have ended before it saw the flag; its Finished or Failed then stands, and only
    // a leftover Running becomes Idle.
    if (state_ == Running)
        state_ = Idle;
}

void Converters::stopAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    stopLocked();
    if (state_ == Running)
        state_ = Idle;
}

bool Converters::start(Kind kind, const std::string &target, std::unique_ptr<Job> job, std::string *error)
{
    // mutex_ is held by the caller.
    if (state_ == Running) {
        *error = "A conversion is already running.";
        return false;
    }
    if (worker_.joinable())
        worker_.join(); // finished; its thread still needs collecting
    if (exists(target)) {
        *error = "The file " + target + " already exists.";
        return false;
    }
    // The test above is only an early answer: the target can still appear while the job runs, so
    // commit tests again.
    auto temp = ConvertersTempFile::create(target, error);
    if (!temp)
        return false;
    kind_ = kind;
    progress_.percent = 0;
    progress_.stop = false;
    // Stored before the thread exists; stored later, it could overwrite the Finished or Failed of
    // a very quick job.
    state_ = Running;
    try {
        // The closure owns the job and the temporary file, so if the thread cannot start,
        // destroying the closure deletes the file.
        worker_ = startThread([this, job = std::move(job), file = std::move(*temp)]() mutable {
            // Nothing thrown here may end the process: it ends this conversion
            // as failed (and its temporary file goes with `file`).
            std::string failure;
            bool ok = false;
            try {
                if (TestHooks::throwOnConvert.exchange(false))
                    throw std::runtime_error("a fault forced by a test");
                ok = job->run(&file, &progress_, &failure);
                // Tested before ok is used, so a stop that arrives as the work completes still
                // discards the file, and a stopped job is not reported as failed.
                if (progress_.stopped())
                    return; // the stopper sets the state
                ok = ok && file.commit(ConvertersTempFile::Replace::Never, &failure);
            } catch (const std::exception &e) {
                ok = false;
                failure = std::string("The conversion failed: ") + e.what() + ".";
            } catch (...) {
                ok = false;
                failure = "The conversion failed.";
            }
            // The message goes first, so whoever sees Failed can already read it.
            if (!ok)
                setLastError(failure);
            state_ = ok ? Finished : Failed;
        });
    } catch (...) {
        state_ = Idle; // nothing runs; the caller's catch-all reports it
        throw;
    }
    return true;
}

bool Converters::encodeOpen(const std::string &source, int *settings, std::string *error)
{
    const auto probe = EncodeMp3::probe(source, error);
    if (!probe)
        return false;
    // The probe ran unlocked; had it failed, an earlier pending source would have stayed in place.
    // The settings are read before report overwrites the same array.
    std::lock_guard<std::mutex> lock(mutex_);
    pendingSettings_ = EncodeMp3::settingsFrom(settings);
    pendingSource_ = source;
    EncodeMp3::report(*probe, pendingSettings_, settings);
    return true;
}

bool Converters::encodeStart(const std::string &target, std::string *error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pendingSource_) {
        *error = "No WAV file was opened for encoding.";
        return false;
    }
    // One open serves one start, whether it starts or not.
    const std::string source = *pendingSource_;
    pendingSource_.reset();
    if (!exists(source)) {
        *error = "The file " + source + " no longer exists.";
        return false;
    }
    auto job = std::make_unique<Job>();
    // Captured by value, since the job outlives this call and a later encodeOpen may change the
    // pending fields.
    job->run = [source, settings = pendingSettings_](ConvertersTempFile *temp, ConvertersProgress *progress,
                                                     std::string *err) {
        if (!EncodeMp3::run(source, temp->fd(), settings, progress, err))
            return false;
        // The WAV's tag goes with it, as ID3v2 and ID3v1.
        std::string noTag;
        const auto fields = TagIO::read(source, &noTag);
        temp->closeFd();
        // Tagging comes after encoding because EncodeMp3::run writes its LAME tag at offset 0,
        // where the MP3 data must still begin. A source that yields no tag fields is still a
        // success.
        return !fields || TagIO::writeMpegInPlace(temp->path(), *fields, true, true, err);
    };
    return start(Kind::Encode, target, std::move(job), error);
}

bool Converters::decodeWave(const std::string &source, const std::string &target, std::string *error)
{
    // Shared because std::function needs a copyable callable, which a captured unique_ptr would
    // prevent.
    std::shared_ptr<Decoder> decoder = openDecoder(source, error);
    if (!decoder)
        return false;
    auto job = std::make_unique<Job>();
    job->run = [decoder](ConvertersTempFile *temp, ConvertersProgress *progress, std::string *err) {
        return EncodeWav::run(decoder.get(), temp->fd(), progress, err);
    };
    std::lock_guard<std::mutex> lock(mutex_);
    return start(Kind::Decode, target, std::move(job), error);
}

bool Converters::changeRmp(const std::string &path, std::string *error)
{
    const SoundFileKind kind = TagIO::kindOf(path, error);
    if (kind != SoundFileKind::Mpeg) {
        if (kind != SoundFileKind::Unreadable)
            *error = "The file " + path + " is not an MP3 file.";
        return false;
    }
    // The audio the player plays is what the RMP file carries.
    const ContentProbe probe = ContentProbe::probe(path, error);
    if (probe.kind != ContentProbe::Kind::Mpeg) {
        if (error->empty())
            *error = "The file " + path + " holds no MPEG audio.";
        return false;
    }
    // The probe gives a start and an end, the range a start and a length: 1000 and 5000 become
    // {1000, 4000}.
    const MpegRange range{static_cast<uint64_t>(probe.start), static_cast<uint64_t>(probe.end - probe.start)};
    auto job = std::make_unique<Job>();
    job->run = [path, range](ConvertersTempFile *temp, ConvertersProgress *progress, std::string *err) {
        return RmpConvert::toRmp(path, range, temp, progress, err);
    };
    std::lock_guard<std::mutex> lock(mutex_);
    return start(Kind::Change, sibling(path, ".rmp"), std::move(job), error);
}

bool Converters::changeMp3(const std::string &path, std::string *error)
{
    auto riff = RiffFile::scan(path, error);
    // Fails when nothing could be scanned, the form is another one, or there is no data chunk. A
    // scan error other than "not a RIFF" keeps its own message.
    if (!riff || riff->form != "RMP3" || !riff->find("data")) {
        // A file that is no RIFF at all (an MP3) is as much not an RMP file as a WAV is.
        if (riff || error->empty() || error->find("not a RIFF") != std::string::npos)
            *error = "The file " + path + " is not an RMP file.";
        return false;
    }
    auto job = std::make_unique<Job>();
    job->run = [path, riff = *riff](ConvertersTempFile *temp, ConvertersProgress *progress,
                                    std::string *err) {
        return RmpConvert::toMp3(path, riff, temp, progress, err);
    };
    std::lock_guard<std::mutex> lock(mutex_);
    return start(Kind::Change, sibling(path, ".mp3"), std::move(job), error);
}

} // namespace engine
