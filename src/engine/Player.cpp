/*
 * Turns control calls into work on one Playback at a time. An open ends the old playback, opens
 * the file outside control_ and starts a new playback; setNext hands that playback the song to
 * follow. Queries about the track first run settleTrack, so that a song the playback went on to by
 * itself becomes the current record. openMutex_ keeps opens in single file and is taken before
 * control_, which guards the playback and its records; pathMutex_ guards path_ and is taken last.
 * Volume and equalizer values wait for reload, while pitch, speed and gain settings go straight to
 * params_.
 */
#include "Player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "EngineInternal.h"
#include "LoudnessScan.h"
#include "NullOutput.h"
#include "PortAudioOutput.h"
#include "ReplayGain.h"
#include "ResampledDecoder.h"

namespace engine
{

Player &Player::instance()
{
    static Player player;
    return player;
}

bool Player::init()
{
    std::lock_guard<std::mutex> lock(control_);
    // A value that isOutputSpec refuses is passed over without an error, and outputSpec_ keeps
    // what it had.
    if (const char *env = std::getenv("VBMP3_OUTPUT"); env && isOutputSpec(env))
        outputSpec_ = env;
    return true;
}

void Player::shutdown()
{
    // The playback owns its output, so it has to be gone before the library beneath it is
    // terminated.
    close();
    PortAudioOutput::terminate();
}

bool Player::setOutput(const std::string &spec)
{
    if (!isOutputSpec(spec)) {
        setLastError("Unknown output: " + spec);
        return false;
    }
    std::lock_guard<std::mutex> lock(control_);
    // Read at the next open; a playback already running keeps the output it was started with.
    outputSpec_ = spec;
    return true;
}

namespace
{
std::string baseName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last suffix goes, so "/x/a.b.mp3" gives "a.b". A dot at position 0 is kept: ".mp3"
    // stays whole instead of becoming an empty title.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// The record vbmp3_open hands out: read from the file's tag and its stream.
TrackInfo trackInfoOf(const std::string &path, const StreamInfo &stream)
{
    TrackInfo info{};
    TagInfo tag{};
    const bool tagged = readFileTag(path, &tag);
    const std::string title = tagged ? fieldText(tag.Title, sizeof tag.Title) : std::string();
    copyField(info.TrackName, sizeof info.TrackName, title.empty() ? baseName(path) : title);
    copyField(info.ArtistName, sizeof info.ArtistName,
              tagged ? fieldText(tag.Artist, sizeof tag.Artist) : std::string());
    info.Channels = stream.channels;
    info.BitRate = stream.bitRateKbps;
    info.SamplingRate = stream.sampleRate;
    // Whole seconds, rounded down: 100000 frames at 44100 give 2. The rate must not be 0.
    info.TotalSeconds = static_cast<int>(stream.totalFrames / stream.sampleRate);
    return info;
}
} // namespace

bool Player::open(const std::string &path, TrackInfo *info)
{
    // One open at a time, but the engine's lock is not held while a decoder
    // reads the file: a file that is slow to open (or one a library cannot
    // finish) never holds the window's other calls.
    std::lock_guard<std::mutex> opening(openMutex_);
    std::string spec;
    {
        std::lock_guard<std::mutex> lock(control_);
        // The old song ends before the new file is tried, so a failed open leaves nothing playing
        // and an empty path.
        playback_.reset();
        spec = outputSpec_;
        std::lock_guard<std::mutex> pathLock(pathMutex_);
        path_.clear();
    }
    std::string error;
    std::unique_ptr<Decoder> decoder = openDecoder(path, &error);
    if (!decoder) {
        setLastError(error);
        return false;
    }
    // Read here, outside the engine's lock, like the decoder's open.
    const StoredGain stored = LoudnessScan::storedOrMeasured(path);
    // The decoder moves into the playback; the file's own facts are kept for
    // the record (its rate, not the one it may be resampled to).
    const StreamInfo stream = decoder->info();
    // Used for whichever output ends up playing, since the rate to play at depends on the output
    // as well as on the file. The result is tested for null before it goes on.
    const auto fitted = [&stream](std::unique_ptr<Decoder> d, const Output &o, std::string *why) {
        return ResampledDecoder::wrap(std::move(d),
                                      ResampledDecoder::playRate(stream.sampleRate, stream.channels, o), why);
    };
    {
        std::lock_guard<std::mutex> lock(control_);
        std::unique_ptr<Output> output = makeOutput(spec, &error);
        // This failure ends the open at once, for "default" too. The soundless fallback below is
        // reached when the fitting or the start fails.
        if (!output) {
            setLastError(error);
            return false;
        }
        decoder = fitted(std::move(decoder), *output, &error);
        if (decoder)
            playback_ =
                Playback::start(std::move(decoder), std::move(output), params_, analyzer_, &error, path);
        if (playback_) // before any play can reach it
            playback_->setStoredGain(stored);
        // Kept for appliedGainDb, which works from this copy; settleTrack replaces it when another
        // song is heard.
        storedGain_ = stored;
        if (playback_ && spec == "default")
            toldNoDevice_ = false; // a device plays again: its next loss is told again
    }
    if (!playbackStarted() && spec == "default") {
        // No device: play on without sound, in real time. The user is told
        // once, not at every track, until a device plays again.
        const std::string why = error;
        auto null = std::make_unique<NullOutput>(true);
        // The first decoder was moved into the failed attempt, so the file is opened again. This
        // may overwrite error, which is why the device's reason was copied first.
        decoder = openDecoder(path, &error);
        if (decoder)
            decoder = fitted(std::move(decoder), *null, &error);
        if (decoder) {
            std::lock_guard<std::mutex> lock(control_);
            playback_ =
                Playback::start(std::move(decoder), std::move(null), params_, analyzer_, &error, path);
            if (playback_)
                playback_->setStoredGain(stored);
            // Three songs opened in a row with no device leave one notice; the flag falls when a
            // "default" output starts again.
            if (playback_ && !toldNoDevice_) {
                toldNoDevice_ = true;
                notice_ = why + " Playing without sound.";
            }
        }
    }
    if (!playbackStarted()) {
        setLastError(error);
        return false;
    }
    {
        std::lock_guard<std::mutex> pathLock(pathMutex_);
        path_ = path;
    }
    // Reads the tag from the file, so it is done before control_ is taken.
    const TrackInfo record = trackInfoOf(path, stream);
    {
        std::lock_guard<std::mutex> lock(control_);
        openInfo_ = record;
        nextPath_.clear();
        // A new playback counts its changes from 0, so settleTrack finds nothing to do until a
        // next song is heard.
        changesSeen_ = 0;
    }
    if (info)
        *info = record;
    return true;
}

bool Player::setNext(const std::string &path)
{
    // Opened as an open is, one at a time and outside the engine's lock.
    std::lock_guard<std::mutex> opening(openMutex_);
    // Only compared, never followed: control_ is released while the file is opened, and close may
    // destroy the playback meanwhile. A new one cannot turn up at the same address, because open
    // needs openMutex_, held here throughout.
    const Playback *target = nullptr;
    StreamInfo want;
    {
        std::lock_guard<std::mutex> lock(control_);
        if (playback_) {
            // Drops the song handed earlier. An empty path settles the matter; with a real one, an
            // unpaced output goes on holding at the song's end until a later call here hands over
            // a song or none.
            playback_->setNext(nullptr, std::string(), path.empty());
            target = playback_.get();
            want = playback_->info();
        }
        nextPath_.clear();
    }
    if (path.empty())
        return true;
    if (!target) {
        setLastError("No song is open to go on from.");
        return false;
    }
    std::string error;
    std::unique_ptr<Decoder> decoder = openDecoder(path, &error);
    // Takes control_ itself, so it must be called without it. Its setNext call settles on no song,
    // which ends the hold the first call left open.
    const auto refuse = [&](const std::string &why) {
        setLastError(why);
        std::lock_guard<std::mutex> lock(control_);
        if (playback_.get() == target)
            playback_->setNext(nullptr, std::string());
        return false;
    };
    if (!decoder)
        return refuse(error);
    const StreamInfo stream = decoder->info();
    if (stream.sampleRate != want.sampleRate || stream.channels != want.channels)
        return refuse(
            "The next song has another sample rate or channel count; it is opened when this one ends.");
    const TrackInfo record = trackInfoOf(path, stream);
    // Its own stored gains, read here as an open reads them: the playback
    // takes them at the change.
    const StoredGain stored = LoudnessScan::storedOrMeasured(path);
    std::lock_guard<std::mutex> lock(control_);
    if (playback_.get() != target) {
        setLastError("No song is open to go on from.");
        return false;
    }
    // Handed over under the same lock that stores its path and record, so settleTrack cannot meet
    // the change before the record is there.
    playback_->setNext(std::move(decoder), path, true, stored);
    nextPath_ = path;
    nextInfo_ = record;
    return true;
}

// control_ held: takes the record of a next song that is now heard.
void Player::settleTrack()
{
    if (!playback_ || playback_->heardChanges() == changesSeen_)
        return;
    // The count, path and gain come from one copy, so they belong together even if another change
    // follows right after the test above.
    const Playback::HeardTrack heard = playback_->heardTrack();
    changesSeen_ = heard.changes;
    // The paths differ when a later setNext cleared or replaced nextPath_ after the playback had
    // already gone on to the earlier song. The record is then read from the file.
    openInfo_ = heard.path == nextPath_ ? nextInfo_ : trackInfoOf(heard.path, heard.info);
    storedGain_ = heard.gain;
    // Cleared only on a match, so the record of a song still waiting is not lost.
    if (heard.path == nextPath_)
        nextPath_.clear();
    std::lock_guard<std::mutex> pathLock(pathMutex_);
    path_ = heard.path;
}

int Player::trackChanges()
{
    std::lock_guard<std::mutex> lock(control_);
    settleTrack();
    return changesSeen_;
}

bool Player::trackInfo(TrackInfo *info)
{
    std::lock_guard<std::mutex> lock(control_);
    if (!playback_)
        return false;
    settleTrack();
    if (info)
        *info = openInfo_;
    return true;
}

// Locks control_, which is not recursive, so open calls it only between its own locked blocks.
bool Player::playbackStarted()
{
    std::lock_guard<std::mutex> lock(control_);
    return playback_ != nullptr;
}

void Player::close()
{
    std::lock_guard<std::mutex> lock(control_);
    playback_.reset();
    // Done once the playback is gone, as its render thread is what feeds the analyzer.
    analyzer_.reset(0, 0);
    nextPath_.clear();
    changesSeen_ = 0;
    std::lock_guard<std::mutex> pathLock(pathMutex_);
    path_.clear();
}

std::string Player::currentPath()
{
    {
        std::lock_guard<std::mutex> lock(control_);
        settleTrack();
    }
    std::lock_guard<std::mutex> lock(pathMutex_);
    return path_;
}

void Player::play()
{
    std::lock_guard<std::mutex> lock(control_);
    if (playback_)
        playback_->play();
}

void Player::stop()
{
    std::lock_guard<std::mutex> lock(control_);
    if (playback_)
        playback_->stop();
}

void Player::pause()
{
    std::lock_guard<std::mutex> lock(control_);
    if (playback_)
        playback_->pause();
}

void Player::resume()
{
    std::lock_guard<std::mutex> lock(control_);
    if (playback_)
        playback_->resume();
}

void Player::seek(int seconds)
{
    std::lock_guard<std::mutex> lock(control_);
    // Widened before the multiplication: 50000 seconds at 48000 are 2400000000 frames, too many
    // for a 32-bit int. Negative seconds go to the start.
    if (playback_)
        playback_->seek(static_cast<int64_t>(std::max(seconds, 0)) * playback_->info().sampleRate);
}

void Player::seekFrame(int64_t frame)
{
    std::lock_guard<std::mutex> lock(control_);
    if (playback_)
        playback_->seek(std::max<int64_t>(frame, 0));
}

int Player::state(int *positionSeconds)
{
    std::lock_guard<std::mutex> lock(control_);
    int state = Playback::Stopped;
    int64_t seconds = 0;
    if (playback_) {
        settleTrack();
        state = playback_->state();
        // Rounded down: frame 132299 at 44100 is still second 2. One rate serves every song of the
        // playback.
        seconds = playback_->heardTrackFrame() / playback_->info().sampleRate;
    }
    if (positionSeconds)
        *positionSeconds = static_cast<int>(seconds);
    return state;
}

int64_t Player::heardFrames()
{
    std::lock_guard<std::mutex> lock(control_);
    return playback_ ? playback_->heardTrackFrame() : 0;
}

int64_t Player::underruns()
{
    std::lock_guard<std::mutex> lock(control_);
    return playback_ ? playback_->underruns() : 0;
}

std::string Player::takeNotice()
{
    std::lock_guard<std::mutex> lock(control_);
    std::string notice;
    // The swap leaves the member empty, so a notice is handed out once.
    notice.swap(notice_);
    return notice;
}

std::string Player::takeDeviceLoss()
{
    std::lock_guard<std::mutex> lock(control_);
    return playback_ ? playback_->takeDeviceLoss() : std::string();
}

int64_t Player::totalFrames()
{
    std::lock_guard<std::mutex> lock(control_);
    return playback_ ? playback_->heardTotalFrames() : 0;
}

void Player::setSoftVolume(int left, int right)
{
    std::lock_guard<std::mutex> lock(control_);
    // Out-of-range values are clamped, not refused, and stay unheard until reload.
    stagedLeft_ = std::clamp(left, 0, 100);
    stagedRight_ = std::clamp(right, 0, 100);
    volumeStaged_ = true;
}

void Player::setEqualizer(const std::array<int, 10> &bands)
{
    std::lock_guard<std::mutex> lock(control_);
    for (size_t i = 0; i < bands.size(); ++i)
        stagedBands_[i] = std::clamp(bands[i], -128, 128);
    bandsStaged_ = true;
}

void Player::reload()
{
    std::lock_guard<std::mutex> lock(control_);
    // Only what was set since the last reload is passed on, so a new volume alone leaves the
    // equalizer bands as they are.
    if (volumeStaged_) {
        params_.volumeLeft.store(stagedLeft_);
        params_.volumeRight.store(stagedRight_);
        volumeStaged_ = false;
    }
    if (bandsStaged_) {
        params_.setBands(stagedBands_);
        bandsStaged_ = false;
    }
}

bool Player::setPitch(int percent)
{
    // Refused rather than clamped: 59 or 201 returns false and the old pitch stays.
    if (percent < 60 || percent > 200)
        return false;
    params_.pitchPercent.store(percent);
    return true;
}

bool Player::setReplayGain(int mode, int preampTenths, int untaggedTenths, bool preventClipping)
{
    // Everything is checked before the first store, so a refused call changes nothing. The limits
    // are in tenths: 120 is 12.0 dB.
    if (mode < 0 || mode > 3 || preampTenths < -120 || preampTenths > 120 || untaggedTenths < -120 ||
        untaggedTenths > 120)
        return false;
    params_.preampTenthsDb.store(preampTenths);
    params_.untaggedTenthsDb.store(untaggedTenths);
    params_.preventClipping.store(preventClipping);
    params_.gainMode.store(mode);
    return true;
}

bool Player::appliedGainDb(double *db)
{
    std::lock_guard<std::mutex> lock(control_);
    if (!playback_)
        return false;
    settleTrack(); // the gains of the song being heard
    // Worked out afresh from the current settings, not read back from the render thread. The
    // linear factor becomes decibels: 1 gives 0 dB, 0.5 about -6.02 dB.
    const GainChoice choice = params_.gainChoice();
    *db = 20.0 * std::log10(ReplayGain::linearGain(storedGain_, choice));
    return true;
}

bool Player::setSpeed(int speed)
{
    if (speed < 1 || speed > 3)
        return false;
    params_.speed.store(speed);
    return true;
}

void Player::wave(int *left, int *right)
{
    std::lock_guard<std::mutex> lock(control_);
    // Asks for the output index being heard, not the one last rendered, so the picture keeps to
    // the sound although rendering runs ahead. Without a playback the index is 0.
    analyzer_.wave(playback_ ? playback_->heardIndex() : 0, left, right);
}

void Player::spectrum(int *left, int *right)
{
    std::lock_guard<std::mutex> lock(control_);
    analyzer_.spectrum(playback_ ? playback_->heardIndex() : 0, left, right);
}

std::string currentPath()
{
    return Player::instance().currentPath();
}

} // namespace engine
