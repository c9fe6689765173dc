#include "Playback.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "EngineInternal.h"
#include "EngineThreads.h"
#include "Futex.h"
#include "ReadAhead.h"

namespace engine
{

namespace
{
constexpr long kBlockFrames = 1024;
constexpr long kRingFrames = 16384;
// The decoder is read this far at a time (see ReadAhead).
constexpr double kReadAheadSeconds = 1.0;
// A real-time output is fed about this far ahead: short enough that pause,
// seek and parameter changes are heard at once, long enough to ride out a
// busy machine.
constexpr double kRealTimeAheadSeconds = 0.12;
// The output stopped playing (its device went away); ends the playback with
// the output's reason as the last error.
struct DeviceLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::unique_ptr<ReadAhead> readInBursts(std::unique_ptr<Decoder> decoder)
{
    const long frames = std::lround(kReadAheadSeconds * std::max(1, decoder->info().sampleRate));
    return std::make_unique<ReadAhead>(std::move(decoder), frames);
}

// Leading silence: a frame is sound when a sample exceeds -70 dBFS; at most
// this far into the track is looked at.
const float kSilenceLevel = static_cast<float>(std::pow(10.0, -70.0 / 20.0));
constexpr int kSilenceSearchSeconds = 30;

// The first frame of the block with a sample above the silence level; frames
// when there is none.
long firstSoundFrame(const float *interleaved, long frames, int channels)
{
    for (long f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            if (std::fabs(interleaved[f * channels + c]) > kSilenceLevel)
                return f;
    return frames;
}
} // namespace

Playback::Playback(std::unique_ptr<Decoder> decoder, std::unique_ptr<Output> output, Parameters &params,
                   Analyzer &analyzer)
    : decoder_(readInBursts(std::move(decoder))), output_(std::move(output)), params_(params),
      analyzer_(analyzer), info_(decoder_->info()), ring_(kRingFrames, info_.channels)
{
    targetFill_ = std::clamp<long>(std::lround(kRealTimeAheadSeconds * info_.sampleRate), 2 * kBlockFrames,
                                   ring_.capacity());
    wakeFrames_ = ring_.capacity() / 4;
    countsUnderruns_ = output_->realTime();
    in_.resize(static_cast<size_t>(kBlockFrames) * info_.channels);
    out_.resize(static_cast<size_t>(kBlockFrames) * info_.channels);
    stretch_.configure(info_.sampleRate, info_.channels);
    level_.configure(info_.sampleRate, info_.channels);
    equalizer_.configure(info_.sampleRate, info_.channels);
    fader_.configure(info_.sampleRate, info_.channels);
    volume_.configure(info_.sampleRate, info_.channels);
    volume_.setTarget(params_.volumeLeft.load(), params_.volumeRight.load());
    volume_.configure(info_.sampleRate, info_.channels); // starts at the target: no glide on open
    renderInfo_ = info_;
    heard_.info = info_;
    heardDecoder_ = decoder_.get();
}

std::unique_ptr<Playback> Playback::start(std::unique_ptr<Decoder> decoder, std::unique_ptr<Output> output,
                                          Parameters &params, Analyzer &analyzer, std::string *error,
                                          const std::string &path)
{
    std::unique_ptr<Playback> p(new Playback(std::move(decoder), std::move(output), params, analyzer));
    p->renderPath_ = path;
    p->heard_.path = path;
    if (!p->output_->open(p->info_.sampleRate, p->info_.channels, p.get(), error))
        return nullptr;
    // The analyzer keeps what the ring and a device's buffers can hold, so the
    // frames being heard are still there.
    analyzer.reset(p->info_.channels, p->ring_.capacity() + p->info_.sampleRate / 2);
    p->thread_ = startThread([raw = p.get()] { raw->run(); });
    return p;
}

Playback::~Playback()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_.store(true);
    }
    renderWake_.notify();
    consumerWake_.notify();
    if (thread_.joinable())
        thread_.join();
    // Released, not stopped: a closed track (and the program's end) goes
    // silent at once instead of waiting while the device plays out what it
    // holds. Released here, before the ring it pulls from goes.
    output_.reset();
}

int Playback::state() const
{
    const int s = state_.load(std::memory_order_acquire);
    const int64_t end = endAt_.load(std::memory_order_acquire);
    if (s == Playing && end >= 0 && output_->heardFrames() >= end)
        return Stopped;
    return s;
}

std::string Playback::takeDeviceLoss()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string fault;
    fault.swap(deviceLoss_);
    return fault;
}

void Playback::post(Event e, int newState)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (render_.phase == Phase::Failed)
            return; // the render thread has ended this playback; it stays stopped
        e.nextCalls = nextCalls_;
        requests_.push_back(e);
        endAt_.store(-1, std::memory_order_release);
        // A paused track shows a new place at once.
        seekShown_ = e.kind == Event::Seek && state() == Paused ? e.frame : -1;
        if (newState >= 0)
            state_.store(newState, std::memory_order_release);
    }
    renderWake_.notify();
}

void Playback::play()
{
    post({Event::Play}, Playing);
}

void Playback::stop()
{
    post({Event::Stop}, Stopped);
}

void Playback::pause()
{
    if (state() == Playing)
        post({Event::Pause}, Paused);
}

void Playback::resume()
{
    if (state() == Paused)
        post({Event::Resume}, Playing);
}

void Playback::seek(int64_t frame)
{
    // A seek is in the song being heard (the render thread takes back the song
    // before a change that is not heard yet). Its end is applied where the
    // seek is made: the length may still be an estimate now (see
    // Decoder::totalFrames).
    post({Event::Seek, std::max<int64_t>(frame, 0)}, -1);
}

int64_t Playback::heardTrackFrame()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (state() == Stopped)
            return 0;
        // Paused with a place to go on from (sought while paused, or before
        // the pause took hold): that place.
        const int64_t place = seekShown_ >= 0 ? seekShown_ : render_.place;
        if (state() == Paused && place >= 0)
            return std::min(place, std::max<int64_t>(0, heardTotalFrames() - 1));
    }
    const int64_t heard = output_->heardFrames();
    std::lock_guard<std::mutex> lock(markerMutex_);
    settleHeard(heard);
    while (markers_.size() > 1 && markers_[1].outIndex <= heard)
        markers_.pop_front();
    if (markers_.empty())
        return 0;
    const Marker &m = markers_.front();
    const double t = heard <= m.outIndex
                         ? m.trackFrame
                         : m.trackFrame + static_cast<double>(heard - m.outIndex) * m.trackPerFrame;
    const int64_t total = heardDecoder_ ? heardDecoder_->totalFrames() : heard_.info.totalFrames;
    return std::clamp<int64_t>(static_cast<int64_t>(t), 0, total);
}

Playback::HeardTrack Playback::heardTrack()
{
    const int64_t heard = output_->heardFrames();
    std::lock_guard<std::mutex> lock(markerMutex_);
    settleHeard(heard);
    return heard_;
}

int Playback::heardChanges()
{
    const int64_t heard = output_->heardFrames();
    std::lock_guard<std::mutex> lock(markerMutex_);
    settleHeard(heard);
    return heard_.changes;
}

int64_t Playback::heardTotalFrames()
{
    const int64_t heard = output_->heardFrames();
    std::lock_guard<std::mutex> lock(markerMutex_);
    settleHeard(heard);
    return heardDecoder_ ? heardDecoder_->totalFrames() : heard_.info.totalFrames;
}

// markerMutex_ held: a next song is heard once its first frame is.
void Playback::settleHeard(int64_t heard)
{
    while (!boundaries_.empty() && heard > boundaries_.front().outIndex) {
        Boundary &b = boundaries_.front();
        ++heard_.changes;
        heard_.path = std::move(b.path);
        heard_.info = b.info;
        heard_.gain = b.gain;
        heardDecoder_ = b.decoder;
        boundaries_.pop_front();
    }
}

void Playback::setNext(std::unique_ptr<Decoder> next, const std::string &path, bool settles,
                       const StoredGain &gain)
{
    std::unique_ptr<ReadAhead> wrapped = next ? readInBursts(std::move(next)) : nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(next_, wrapped);
        nextPath_ = next_ ? path : std::string();
        nextGain_ = next_ ? gain : StoredGain();
        if (settles)
            ++nextCalls_;
    }
    renderWake_.notify();
    // The one it replaces closes here, outside the lock.
}

// Render thread, mutex_ may be held: closes a decoder that is no longer
// rendered. A song still to be heard, or being heard, keeps the length its
// decoder had reached (the whole file has been read by then).
void Playback::retire(std::unique_ptr<ReadAhead> decoder)
{
    if (!decoder)
        return;
    {
        std::lock_guard<std::mutex> lock(markerMutex_);
        if (heardDecoder_ == decoder.get()) {
            heard_.info.totalFrames = decoder->totalFrames();
            heardDecoder_ = nullptr;
        }
        for (Boundary &b : boundaries_)
            if (b.decoder == decoder.get()) {
                b.info.totalFrames = decoder->totalFrames();
                b.decoder = nullptr;
            }
    }
    decoder.reset();
}

// Render thread: the stored gains of the song being rendered from now on;
// hands back the ones it had.
StoredGain Playback::swapStoredGain(const StoredGain &gain)
{
    std::lock_guard<std::mutex> lock(gainMutex_);
    StoredGain before = std::exchange(storedGain_, gain);
    storedGainVersion_.fetch_add(1, std::memory_order_release);
    return before;
}

long Playback::pull(float *out, long frames)
{
    const long got = ring_.readInto(out, frames);
    // A real-time output that finds the ring short while the track is still
    // being rendered plays silence in the middle of it.
    if (got < frames && countsUnderruns_ && !producerIdle_.load(std::memory_order_relaxed))
        underruns_.fetch_add(1, std::memory_order_relaxed);
    return got;
}

void Playback::waitForFrames(std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    // Published before the ring is looked at (the producer writes, then reads
    // this): one of the two sees the other.
    consumerWaiting_.store(true);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    for (;;) {
        const uint32_t mark = consumerWake_.mark();
        if (ring_.available() >= wakeFrames_ || (producerIdle_.load() && ring_.available() > 0) ||
            quitting_.load())
            break;
        if (!consumerWake_.waitUntil(mark, until))
            break;
    }
    consumerWaiting_.store(false);
}

void Playback::framesTaken()
{
    // The producer is woken only once the ring has drained to the fill it
    // asked for, not on every pull: it then has a refill's worth of work.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const long wakeFill = producerWakeFill_.load();
    if (wakeFill >= 0 && ring_.available() <= wakeFill)
        renderWake_.notify();
}

void Playback::wakeConsumer(bool force)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (consumerWaiting_.load() && (force || ring_.available() >= wakeFrames_))
        consumerWake_.notify();
}

void Playback::run()
{
    // Nothing a stage, decoder or output throws may end the process: it ends
    // this playback, stopped, with the reason as the engine's last error.
    try {
        renderLoop();
        return;
    } catch (const DeviceLost &e) {
        // A stream without its device is released, never stopped: a stop
        // would wait for buffers that nothing plays any more.
        outputRunning_ = false;
        fail(e.what(), true);
    } catch (const std::exception &e) {
        fail(std::string("Playback stopped after a fault: ") + e.what() + ".");
    } catch (...) {
        fail("Playback stopped after a fault.");
    }
    // Failed: calls are refused, so nothing but the close comes.
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quitting_.load())
        sleepUntilEvent(lock, std::chrono::seconds(1));
}

// Render thread, after an exception left renderLoop.
void Playback::fail(const std::string &reason, bool deviceLost)
{
    setLastError(reason);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (deviceLost)
            deviceLoss_ = reason;
        advance({Event::Fault});
    }
    producerIdle_.store(true);
    wakeConsumer(true);
    if (outputRunning_) {
        try {
            output_->stop();
        } catch (...) {
        }
        outputRunning_ = false;
    }
}

void Playback::renderLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quitting_.load()) {
        while (!requests_.empty()) {
            const Event e = requests_.front();
            requests_.pop_front();
            advance(e);
        }
        const Phase phase = render_.phase;
        if (phase == Phase::Playing || phase == Phase::RampingOut) {
            // A real-time output starts once the ring is as full as it is
            // kept (writeToRing starts it), so that its first periods never
            // find it empty; any other output at once.
            if (!outputRunning_ && !output_->realTime())
                startOutput(lock);
            producerIdle_.store(false);
            lock.unlock();
            renderStep();
            lock.lock();
            continue;
        }
        producerIdle_.store(true);
        wakeConsumer(true);
        if (phase == Phase::Draining) {
            if (!outputRunning_)
                startOutput(lock);
            checkOutput();
            if (output_->heardFrames() >= render_.endIndex) {
                advance({Event::EndHeard});
                continue;
            }
            // The heard count moves with the output's clock, which tells no
            // one: it is looked at again soon.
            sleepUntilEvent(lock, std::chrono::milliseconds(5));
            continue;
        }
        // Stopped or paused: let the output play what it has, then stop it.
        if (!outputRunning_ && ring_.available() > 0) {
            startOutput(lock);
            continue;
        }
        if (outputRunning_)
            checkOutput();
        if (outputRunning_ && ring_.available() == 0) {
            lock.unlock();
            output_->stop();
            lock.lock();
            outputRunning_ = false;
            continue;
        }
        // A running output is looked at for its end (and its device's loss)
        // as it plays out what it holds; an idle one waits for a call.
        sleepUntilEvent(lock,
                        outputRunning_ ? std::chrono::milliseconds(10) : std::chrono::milliseconds(1000));
    }
}

void Playback::sleepUntilEvent(std::unique_lock<std::mutex> &lock, std::chrono::microseconds most)
{
    // Taken with the lock held: a call queued after this is a new count.
    const uint32_t mark = renderWake_.mark();
    if (quitting_.load() || !requests_.empty())
        return;
    lock.unlock();
    renderWake_.waitUntil(mark, std::chrono::steady_clock::now() + most);
    lock.lock();
}

// Render thread. With the lock given (mutex_ held), it is let go while the
// device starts, which may take a while: callers are not held up.
void Playback::startOutput(std::unique_lock<std::mutex> &lock)
{
    lock.unlock();
    startOutput();
    lock.lock();
}

void Playback::startOutput()
{
    output_->start();
    outputRunning_ = true;
}

// Render thread: ends the playback when its running output has stopped
// playing.
void Playback::checkOutput()
{
    std::string why;
    if (outputRunning_ && output_->failed(&why))
        throw DeviceLost(why);
}

// Render thread, mutex_ held. Each event in each phase, and what it does to
// the stages on the way: a sound that is heard is never cut off, but ramped
// down first (RampingOut), and what follows the ramp is decided by the calls
// made meanwhile. "restart" plays from a place at once (Playing), "ramp" ramps
// down to what follows it; "-" leaves the phase as it is.
//
//                 Play          Stop       Pause         Resume              Seek
//   Stopped       restart(0)    -          -             -                   -
//   Playing       ramp Restart  ramp Stop  ramp Pause    -                   ramp Restart
//   Ramp Restart  restart(0)    ramp Stop  ramp Pause    -                   new place
//   Ramp Pause    restart(0)    ramp Stop  -             Ramp Restart when   new place
//                                                        a place waits, else
//                                                        Playing
//   Ramp Stop     restart(0)    ramp Stop  -             -                   -
//   Draining      restart(0)    Stopped    Paused        -                   restart(place)
//   Paused        restart(0)    Stopped    -             restart(place), or  new place
//                                                        Draining, Playing
//
// RampDone ends a ramp (Restart: restart(place); Pause: Paused; Stop:
// Stopped), Rendered takes Playing to Draining, EndHeard Draining to Stopped,
// and Fault any phase to Failed.
void Playback::advance(const Event &e)
{
    RenderState &s = render_;
    if (e.kind == Event::Play || e.kind == Event::Stop || e.kind == Event::Seek)
        takeBackNext();
    const bool stopping =
        s.phase == Phase::Stopped || (s.phase == Phase::RampingOut && s.after == AfterRamp::Stop);
    if ((e.kind == Event::Stop || (e.kind == Event::Play && !stopping)) && e.nextCalls == nextCalls_) {
        // The song handed was to follow this play's end; a stop, or a play
        // that starts the song again, ends that (the caller hands again). A
        // play after the open or a stop keeps it, and so does every call
        // that hands one after the stop or play was asked for: that song
        // follows the new play.
        next_.reset();
        nextPath_.clear();
    }
    switch (e.kind) {
    case Event::Play:
        if (s.phase == Phase::Playing) {
            // Playing already: down, then again from the start.
            rampOut(AfterRamp::Restart, 0);
            s.fadeIn = params_.fadeIn.load();
            s.fromStart = true;
        } else {
            restart(0, params_.fadeIn.load(), true);
            // Nothing is heard yet: a volume or band change made while stopped
            // holds from the first frame, with no glide from the old value.
            applyParameters();
            volume_.settle();
            level_.settle();
            equalizer_.settle();
        }
        break;
    case Event::Stop:
        endAt_.store(-1, std::memory_order_release);
        if (s.phase == Phase::Playing || s.phase == Phase::RampingOut)
            rampOut(AfterRamp::Stop, -1);
        else
            s = RenderState{};
        break;
    case Event::Pause:
        if (s.phase == Phase::Playing) {
            rampOut(AfterRamp::Pause, -1);
            s.fromStart = false;
        } else if (s.phase == Phase::RampingOut && s.after == AfterRamp::Restart) {
            // The place it was ramping down to is kept for the resume.
            rampOut(AfterRamp::Pause, s.place);
        } else if (s.phase == Phase::Draining) {
            // All is in the ring already: the output plays it out.
            s.phase = Phase::Paused;
            s.place = -1;
            s.drained = true;
        }
        break;
    case Event::Resume:
        if (s.phase == Phase::RampingOut && s.after == AfterRamp::Pause) {
            if (s.place >= 0) {
                s.after = AfterRamp::Restart;
                s.fadeIn = params_.fadeIn.load();
            } else {
                // Back up from wherever the ramp has come to.
                s.phase = Phase::Playing;
                fader_.begin(params_.fadeIn.load());
            }
        } else if (s.phase == Phase::Paused) {
            if (s.place >= 0) {
                restart(s.place, params_.fadeIn.load(), false);
            } else if (s.drained) {
                s.phase = Phase::Draining;
                s.drained = false;
            } else {
                s.phase = Phase::Playing;
                fader_.begin(params_.fadeIn.load());
            }
        }
        break;
    case Event::Seek:
        if (s.phase == Phase::Paused) {
            s.place = e.frame;
        } else if (s.phase == Phase::RampingOut && s.after != AfterRamp::Stop) {
            s.place = e.frame;
            s.fromStart = false;
        } else if (s.phase == Phase::Playing) {
            rampOut(AfterRamp::Restart, e.frame);
            s.fadeIn = false;
            s.fromStart = false;
        } else if (s.phase == Phase::Draining) {
            restart(e.frame, false, false);
        }
        break;
    case Event::RampDone:
        if (s.after == AfterRamp::Restart) {
            restart(s.place, s.fadeIn, s.fromStart);
        } else if (s.after == AfterRamp::Pause) {
            s.phase = Phase::Paused;
            s.fromStart = false;
        } else {
            s = RenderState{};
        }
        break;
    case Event::Rendered:
        s.phase = Phase::Draining;
        s.endIndex = ring_.written();
        producerIdle_.store(true);
        // With a call queued the caller has moved on: the end is not its.
        if (requests_.empty())
            endAt_.store(s.endIndex, std::memory_order_release);
        break;
    case Event::EndHeard:
        // The last frame has been heard: the track is over by itself.
        s = RenderState{};
        endAt_.store(-1, std::memory_order_release);
        if (state() == Playing)
            state_.store(Stopped, std::memory_order_release);
        break;
    case Event::Fault:
        requests_.clear();
        s = RenderState{};
        s.phase = Phase::Failed;
        endAt_.store(-1, std::memory_order_release);
        state_.store(Stopped, std::memory_order_release);
        break;
    }
}

// Render thread, mutex_ held: the fader takes the sound down; `after` follows
// once it is silent.
void Playback::rampOut(AfterRamp after, int64_t place)
{
    render_.phase = Phase::RampingOut;
    render_.after = after;
    render_.place = place;
    fader_.rampOut();
}

// Render thread, mutex_ held: plays on from frame (see restartAt).
void Playback::restart(int64_t frame, bool fadeIn, bool fromStart)
{
    render_ = RenderState{};
    render_.phase = Phase::Playing;
    restartAt(frame, fadeIn, fromStart);
}

// Render thread, mutex_ held: a play, stop or seek that comes while the end of
// the song before a gapless change is still being heard is about that song:
// its decoder is taken back, and the next one waits again for the end.
void Playback::takeBackNext()
{
    if (!previous_)
        return;
    std::unique_ptr<ReadAhead> retireLater; // closed outside markerMutex_, which retire takes
    {
        std::lock_guard<std::mutex> lock(markerMutex_);
        settleHeard(output_->heardFrames());
        if (boundaries_.size() != 1) {
            // Heard already (or more than one change is still to be heard,
            // songs shorter than the ring): the calls are about the new song.
            retireLater = std::move(previous_);
        } else {
            boundaries_.clear();
        }
    }
    if (retireLater) {
        retire(std::move(retireLater));
        return;
    }
    std::unique_ptr<ReadAhead> next = std::move(decoder_);
    std::string nextPath = std::move(renderPath_);
    decoder_ = std::move(previous_);
    renderPath_ = std::move(previousPath_);
    renderInfo_ = previousInfo_;
    const StoredGain nextGain = swapStoredGain(previousGain_);
    trackStart_ = previousStart_;
    previousEnd_ = -1;
    if (!next_ && next->seek(0)) {
        next_ = std::move(next);
        nextPath_ = std::move(nextPath);
        nextGain_ = nextGain;
    } else {
        retire(std::move(next));
    }
}

// Render thread, mutex_ not held, at the end of the song being rendered: goes
// on with the next song's decoder when one is waiting and the song ends by
// itself with no fade. The stages are neither flushed nor reset: the time
// stretch is fed across the change, and the bands and volume go on as they
// are, so the next song's first frame follows the last one with no gap.
bool Playback::goOnToNext()
{
    std::unique_ptr<ReadAhead> next;
    std::string path;
    StoredGain gain;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!next_ || render_.phase != Phase::Playing || !requests_.empty() || params_.fadeIn.load() ||
            params_.fadeOut.load())
            return false;
        next = std::move(next_);
        path = std::move(nextPath_);
        nextPath_.clear();
        gain = std::exchange(nextGain_, StoredGain());
        callsAtChange_ = output_->realTime() ? -1 : nextCalls_;
    }
    // Where the next song's first frame lands: after what the stretch stage
    // still holds of this one.
    int64_t at = ring_.written();
    if (!stretch_.bypassed())
        at += std::max<int64_t>(0, std::llround(expectedOut_) - producedOut_);
    retire(std::move(previous_));
    previous_ = std::move(decoder_);
    previousPath_ = std::move(renderPath_);
    previousInfo_ = renderInfo_;
    previousStart_ = trackStart_;
    previousEnd_ = at;
    // The next song's own stored gains, from the next block on (the level
    // glides to them as at any change of the gain).
    previousGain_ = swapStoredGain(gain);
    decoder_ = std::move(next);
    renderPath_ = std::move(path);
    renderInfo_ = decoder_->info();
    trackStart_ = decodedFrames_;
    std::lock_guard<std::mutex> lock(markerMutex_);
    boundaries_.push_back({at, renderPath_, renderInfo_, gain, decoder_.get()});
    return true;
}

// Render thread, mutex_ not held, at the end of a song that was gone on to on
// an unpaced output: that output has played the song out long before its
// caller could hand the one after it, so the song waits here until the caller
// has called setNext (with a song or none) since the change, or until a
// transport call or the close.
void Playback::holdForNextCall()
{
    {
        // A song gone on to that is shorter than what the time stretch holds
        // back: its change lies past every frame written, so it is heard
        // only once more is rendered, and no caller can have read it. It
        // ends as a song without a next one (the stretch drains), not held.
        std::lock_guard<std::mutex> markers(markerMutex_);
        if (!boundaries_.empty() && boundaries_.back().outIndex > ring_.written())
            return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (callsAtChange_ < 0 || nextCalls_ != callsAtChange_)
        return;
    producerIdle_.store(true);
    wakeConsumer(true);
    for (;;) {
        // Taken with the lock held: a call made after this is a new count.
        const uint32_t mark = renderWake_.mark();
        if (quitting_.load() || !requests_.empty() || nextCalls_ != callsAtChange_)
            break;
        lock.unlock();
        renderWake_.waitUntil(mark, std::chrono::steady_clock::now() + std::chrono::seconds(1));
        lock.lock();
    }
    callsAtChange_ = -1;
    producerIdle_.store(false);
}

// Render thread, mutex_ held.
void Playback::restartAt(int64_t frame, bool fadeIn, bool fromStart)
{
    skippingSilence_ = fromStart && frame == 0 && params_.skipLeadingSilence.load();
    bool sought = seekDecoder(frame);
    // A place past the end is the last frame. The decoder's length is known
    // by now: a decoder still counting it has finished in its seek.
    if (const int64_t last = std::max<int64_t>(0, totalFrames() - 1); frame > last) {
        frame = last;
        sought = seekDecoder(frame);
    }
    if (!sought) {
        frame = 0;
        seekDecoder(0);
    }
    decodedFrames_ = static_cast<double>(frame);
    decoderDone_ = false;
    // The song before a gapless change is not returned to after this.
    retire(std::move(previous_));
    previousEnd_ = -1;
    callsAtChange_ = -1;
    trackStart_ = 0;
    previousStart_ = 0;
    endAt_.store(-1, std::memory_order_release);
    stretch_.clear();
    equalizer_.reset();
    expectedOut_ = 0;
    producedOut_ = 0;
    // The track's own start is heard as the file has it: no ramp, so that a
    // neutral chain passes the file bit for bit. Anywhere else a ramp keeps
    // the jump from clicking.
    fader_.begin(fadeIn, frame != 0);
    std::lock_guard<std::mutex> lock(markerMutex_);
    markers_.clear();
    markers_.push_back({ring_.written(), static_cast<double>(frame), static_cast<double>(stretch_.speed())});
}

// Render thread, mutex_ held: let go while the decoder seeks, which may read
// the file, so that the callers' transport calls are not held up. Only
// requests can arrive meanwhile; they are applied after this one.
bool Playback::seekDecoder(int64_t frame)
{
    struct Relock {
        std::mutex &mutex;
        ~Relock() { mutex.lock(); }
    };
    mutex_.unlock();
    Relock relock{mutex_};
    return decoder_->seek(frame);
}

void Playback::applyParameters()
{
    if (stretch_.setParams(params_.pitchPercent.load(), params_.speed.load())) {
        expectedOut_ = 0;
        producedOut_ = 0;
    }
    std::array<int, Equalizer::kBands> bands{};
    if (params_.bandsChanged(&bandsSeen_, &bands))
        equalizer_.setBands(bands);
    volume_.setTarget(params_.volumeLeft.load(), params_.volumeRight.load());
    if (const uint32_t v = storedGainVersion_.load(std::memory_order_acquire); v != levelStoredSeen_) {
        std::lock_guard<std::mutex> lock(gainMutex_);
        levelStored_ = storedGain_;
        levelStoredSeen_ = v;
    }
    const GainChoice choice = params_.gainChoice();
    level_.setTargetGain(ReplayGain::linearGain(levelStored_, choice));
}

void Playback::setStoredGain(const StoredGain &gain)
{
    {
        std::lock_guard<std::mutex> lock(gainMutex_);
        storedGain_ = gain;
        storedGainVersion_.fetch_add(1, std::memory_order_release);
    }
    std::lock_guard<std::mutex> heardLock(markerMutex_);
    heard_.gain = gain;
}

// Render thread: gives up looking for the first sound; the track plays from
// its start as it is (nothing has been handed on yet).
void Playback::playSilenceAsIs()
{
    skippingSilence_ = false;
    if (decoder_->seek(0))
        decodedFrames_ = 0;
}

void Playback::renderStep()
{
    if (TestHooks::throwOnRender.exchange(false))
        throw std::runtime_error("a fault forced by a test");
    applyParameters();
    if (!decoderDone_) {
        long n = decoder_->read(in_.data(), kBlockFrames);
        // The song's end, with a next one waiting: its first frames follow.
        if (n <= 0 && !skippingSilence_) {
            holdForNextCall();
            if (goOnToNext())
                n = decoder_->read(in_.data(), kBlockFrames);
        }
        long first = 0;
        if (skippingSilence_) {
            first = n > 0 ? firstSoundFrame(in_.data(), n, info_.channels) : 0;
            if (n <= 0 ||
                decodedFrames_ + n >= static_cast<double>(kSilenceSearchSeconds) * info_.sampleRate) {
                // No sound where it was looked for (or a track of nothing but
                // silence): the track plays from its start as it is.
                playSilenceAsIs();
                n = 0;
                first = 0;
            } else if (first < n) {
                skippingSilence_ = false;
            } else {
                decodedFrames_ += n;
                n = 0;
            }
        } else if (n <= 0) {
            decoderDone_ = true;
            if (!stretch_.bypassed()) {
                stretch_.finish();
                drainStretch(true);
            }
        }
        if (n > 0) {
            const double start = decodedFrames_ + first - trackStart_;
            decodedFrames_ += n;
            float *from = in_.data() + first * info_.channels;
            const long count = n - first;
            if (stretch_.bypassed()) {
                emit(from, count, start, 1.0);
            } else {
                stretch_.put(from, count);
                expectedOut_ += static_cast<double>(count) / stretch_.speed();
                drainStretch(false);
            }
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // While the leading silence is skipped nothing has been handed on to ramp
    // down.
    if (render_.phase == Phase::RampingOut && (fader_.rampedOut() || decoderDone_ || skippingSilence_))
        advance({Event::RampDone});
    if (render_.phase == Phase::Playing && decoderDone_)
        advance({Event::Rendered});
}

void Playback::drainStretch(bool lastFrames)
{
    long m;
    while ((m = stretch_.receive(out_.data(), kBlockFrames)) > 0) {
        if (lastFrames) {
            // The stage pads its end with silence; the track ends where its
            // stretched length does.
            const long allowed =
                static_cast<long>(std::max<int64_t>(0, std::llround(expectedOut_) - producedOut_));
            m = std::min(m, allowed);
            if (m == 0) {
                stretch_.clear();
                break;
            }
        }
        producedOut_ += m;
        const double speed = stretch_.speed();
        const double from = std::max(0.0, decodedFrames_ - stretch_.pendingTrackFrames() - m * speed);
        // A block that holds a gapless change is handed on in two, so that
        // each part is placed in its own song.
        const int64_t at = ring_.written();
        const long before =
            previousEnd_ > at && previousEnd_ < at + m ? static_cast<long>(previousEnd_ - at) : m;
        const bool inPrevious = previousEnd_ > at;
        emit(out_.data(), before, std::max(0.0, from - (inPrevious ? previousStart_ : trackStart_)), speed);
        if (before < m)
            emit(out_.data() + before * info_.channels, m - before,
                 std::max(0.0, from + before * speed - trackStart_), speed);
    }
}

void Playback::emit(float *frames, long count, double trackFrame, double trackPerFrame)
{
    level_.process(frames, count);
    equalizer_.process(frames, count);
    fader_.process(frames, count, trackFrame, trackPerFrame, totalFrames(), params_.fadeOut.load());
    volume_.process(frames, count);
    const int64_t at = ring_.written();
    analyzer_.push(frames, count, at);
    {
        const int64_t heard = output_->heardFrames();
        std::lock_guard<std::mutex> lock(markerMutex_);
        while (markers_.size() > 1 && markers_[1].outIndex <= heard)
            markers_.pop_front();
        markers_.push_back({at, trackFrame, trackPerFrame});
    }
    writeToRing(frames, count);
}

void Playback::writeToRing(const float *frames, long count)
{
    const int channels = info_.channels;
    const bool realTime = output_->realTime();
    // A real-time output is kept about targetFill_ ahead, and at least twice
    // what its device holds (latency, largest period seen), up to the ring's
    // size; any output's ring is refilled in large steps, so that neither side
    // wakes for every block.
    const long limit = realTime ? std::clamp(2 * output_->deviceBufferFrames(), targetFill_, ring_.capacity())
                                : ring_.capacity();
    const long refill = realTime ? targetFill_ / 2 : ring_.capacity() / 4;
    long done = 0;
    while (done < count && !quitting_.load()) {
        const long room = limit - ring_.available();
        if (room > 0) {
            done += ring_.write(frames + done * channels, std::min(room, count - done));
            wakeConsumer(false);
            continue;
        }
        if (!outputRunning_) {
            // The ring is as full as it is kept: the output may begin.
            startOutput();
            continue;
        }
        checkOutput();
        const long wanted = std::max(std::min(refill, limit), std::min(count - done, limit));
        // The ring is as full as it is kept, so the output has the most to
        // play while the decoder runs ahead, for at most half of what the
        // ring holds (the room is looked at again before the wait).
        decoder_->topUp(std::chrono::steady_clock::now() +
                        std::chrono::microseconds(500000L * ring_.available() / info_.sampleRate));
        // The wake-up count is read before the fill is published: a pull that
        // sees the fill and counts a wake-up after this read ends the wait.
        uint32_t seen = renderWake_.mark();
        // Published before the room is looked at again (the consumer stores
        // its read index, then reads this): one of the two sees the other.
        producerWakeFill_.store(limit - wanted);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Every wake-up is counted, also those that find too little room (or
        // came for a call, which waits for the block to be done).
        const auto until = std::chrono::steady_clock::now() + roomWaitLimit(wanted);
        while (!quitting_.load() && limit - ring_.available() < wanted) {
            const bool woken = renderWake_.waitUntil(seen, until);
            producerWakeups_.fetch_add(1, std::memory_order_relaxed);
            if (!woken)
                break;
            seen = renderWake_.mark();
        }
        producerWakeFill_.store(-1);
    }
}

std::chrono::microseconds Playback::roomWaitLimit(long wanted) const
{
    // An output thread wakes the producer itself (the limit only guards); a
    // device callback never signals, so that output is looked at when the
    // frames wanted should have been played.
    const auto played = std::chrono::microseconds(std::max<long>(2000, 1000000L * wanted / info_.sampleRate));
    if (output_->wakesProducer())
        return 4 * played + std::chrono::milliseconds(100);
    return output_->realTime() ? played : std::chrono::microseconds(50000);
}

} // namespace engine
