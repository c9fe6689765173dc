#pragma once
// One open file being played: its decoder, the render thread that pulls frames
// through TimeStretch -> level (the even-loudness gain) -> Equalizer -> Fader
// -> Volume -> Analyzer tap into a lock-free ring, and the output that takes
// them from the ring.
//
// Transport calls come from the engine's control side and are queued for the
// render thread, which alone touches the decoder and the stages. The state a
// caller sees (stopped, playing, paused) changes at the call itself; what the
// render thread is doing is one phase of its own (see Phase), moved on by
// advance() alone. The position heard is the output's own live count.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Analyzer.h"
#include "Decoder.h"
#include "Equalizer.h"
#include "Fader.h"
#include "Futex.h"
#include "Output.h"
#include "Parameters.h"
#include "ReadAhead.h"
#include "ReplayGain.h"
#include "SpscRing.h"
#include "TimeStretch.h"
#include "Volume.h"

namespace engine
{

class Playback : public FrameSource
{
  public:
    enum State { Stopped = 0, Playing = 1, Paused = 2 };

    // Takes the decoder and an output that is not open yet. Null with *error
    // set when the output cannot be opened. Engine control thread.
    static std::unique_ptr<Playback> start(std::unique_ptr<Decoder> decoder, std::unique_ptr<Output> output,
                                           Parameters &params, Analyzer &analyzer, std::string *error,
                                           const std::string &path = std::string());
    ~Playback() override;

    // The stream as opened: its rate and channels hold for every song this
    // playback goes on to.
    const StreamInfo &info() const { return info_; }
    // The song being heard now: its path (as handed to start or setNext), its
    // stream, the gains its tags store and how many times the playback has gone on to a next song by
    // itself, counted when the next song's first frame is heard. Any thread.
    struct HeardTrack {
        int changes = 0;
        std::string path;
        StreamInfo info;
        StoredGain gain;
    };
    HeardTrack heardTrack();
    // The same two facts without a copy of the path (no allocation: asked on
    // every look at the state). The length is the heard song's as now known
    // (see Decoder::totalFrames): it may still grow from an estimate.
    int heardChanges();
    int64_t heardTotalFrames();

    // The song to go on with, with no gap, when the one being rendered ends by
    // itself; null clears it. Its rate and channels are this playback's (the
    // caller checks). It is not used when a fade is on or when the ending
    // song was stopped, paused or restarted; a later call replaces it.
    // On an unpaced output, which runs far ahead of any caller, a song gone on
    // to is held at its end until setNext has been called since the change.
    // Engine control thread (it was opened there, off the render thread).
    // settles: false for the clearing a caller does before it opens the
    // next song; the hold ends at the call that hands it (or none).
    // gain: the gains the next file's tags store; the even-loudness stage
    // takes them when the render thread goes on to that song.
    void setNext(std::unique_ptr<Decoder> next, const std::string &path, bool settles = true,
                 const StoredGain &gain = StoredGain());

    // Engine control thread.
    void play();
    void stop();
    void pause();
    void resume();
    void seek(int64_t frame);

    // The gains the file's tags store, for the even-loudness stage; taken
    // from the next block on. Engine control thread.
    void setStoredGain(const StoredGain &gain);

    // Any thread.
    int state() const;
    // Why the render thread ended this playback when its device went away,
    // the first time it is asked; empty otherwise.
    std::string takeDeviceLoss();
    // The track frame being heard now (0 while stopped).
    int64_t heardTrackFrame();
    // The output stream index being heard now (for the analyzer).
    int64_t heardIndex() const { return output_->heardFrames(); }

    // How often the render thread has woken from waiting for room in the
    // ring (for measurements and tests). Any thread.
    int64_t producerWakeups() const { return producerWakeups_.load(std::memory_order_relaxed); }
    // How often a real-time output found the ring short while the track was
    // still being rendered (it played silence in the middle). Any thread.
    int64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

    // FrameSource. pull: audio callback: real-time safe.
    long pull(float *out, long frames) override;
    void waitForFrames(std::chrono::milliseconds timeout) override;
    void framesTaken() override;
    long framesReady() const override { return ring_.available(); }

  private:
    // What moves the render thread from one phase to the next: a transport
    // call (queued in the order made) or what the render thread itself meets.
    struct Event {
        enum Kind {
            Play,
            Stop,
            Pause,
            Resume,
            Seek,
            RampDone, // the fader has taken the sound down, or nothing was left to take down
            Rendered, // the decoder's last frame is in the ring
            EndHeard, // and it has been heard
            Fault,    // a stage, the decoder or the output failed
        } kind;
        int64_t frame = 0; // Seek
        // Transport calls: the setNext calls made when it was posted; a song
        // handed after it is kept.
        int nextCalls = 0;
    };
    enum class Phase {
        Stopped,    // nothing rendered; the output plays out what it holds, then stops
        Playing,    // blocks are rendered into the ring
        RampingOut, // still rendered while the fader takes the sound down; then `after`
        Draining,   // the song is all in the ring; its last frame is to be heard
        Paused,     // nothing rendered; the output plays out what it holds, then stops
        Failed,     // ended after a fault; calls are refused
    };
    enum class AfterRamp { Stop, Pause, Restart };
    // The render thread's phase with what belongs to it. Guarded by mutex_;
    // changed only from advance(), which holds the whole table of changes.
    struct RenderState {
        Phase phase = Phase::Stopped;
        AfterRamp after = AfterRamp::Stop; // RampingOut
        // RampingOut to Restart or Pause, Paused: where the song is played
        // from when it plays again; -1: on from where it is.
        int64_t place = -1;
        bool fadeIn = false;    // RampingOut to Restart: the restart fades in
        bool fromStart = false; // RampingOut to Restart or Pause: a play from the start
        bool drained = false;   // Paused from Draining: a resume drains on
        int64_t endIndex = 0;   // Draining (and Paused from it): the output index past the last frame
    };
    // Where the render thread went on to a next song: the output index of
    // its first frame.
    struct Boundary {
        int64_t outIndex;
        std::string path;
        StreamInfo info;
        StoredGain gain;
        const ReadAhead *decoder; // for its live length; null once closed (see retire)
    };
    struct Marker {
        int64_t outIndex;     // output stream index of the block's first frame
        double trackFrame;    // the track frame it came from
        double trackPerFrame; // track frames per output frame (the speed)
    };
    // A thread's one way to sleep until what it waits for may have changed:
    // it takes a mark, looks at what it waits for, and sleeps only while no
    // notify has come since the mark (a futex: a wake-up costs one system
    // call on each side and takes no lock).
    class Wake
    {
      public:
        uint32_t mark() const { return count_.load(std::memory_order_acquire); }
        void notify()
        {
            count_.fetch_add(1, std::memory_order_acq_rel);
            futexWakeAll(count_);
        }
        // False when the deadline passed with no notify since the mark.
        bool waitUntil(uint32_t mark, std::chrono::steady_clock::time_point deadline)
        {
            return futexWaitUntil(count_, mark, deadline);
        }

      private:
        std::atomic<uint32_t> count_{0};
    };

    Playback(std::unique_ptr<Decoder> decoder, std::unique_ptr<Output> output, Parameters &params,
             Analyzer &analyzer);
    void post(Event e, int newState);

    // Render thread.
    void run();
    void renderLoop();
    // mutex_ held: every change of phase.
    void advance(const Event &e);
    void rampOut(AfterRamp after, int64_t place);
    void restart(int64_t frame, bool fadeIn, bool fromStart);
    // mutex_ held: sleeps until an event may have come (a call queued, a next
    // song handed, the close) or `most` has passed; not at all while a call waits.
    void sleepUntilEvent(std::unique_lock<std::mutex> &lock, std::chrono::microseconds most);
    void fail(const std::string &reason, bool deviceLost = false);
    void renderStep();
    // fromStart: a play from the start, which may skip the leading silence.
    void restartAt(int64_t frame, bool fadeIn, bool fromStart = false);
    void playSilenceAsIs();
    bool seekDecoder(int64_t frame);
    void applyParameters();
    void drainStretch(bool lastFrames);
    void emit(float *frames, long count, double trackFrame, double trackPerFrame);
    bool goOnToNext();
    void holdForNextCall();
    void takeBackNext();
    void settleHeard(int64_t heard);
    void retire(std::unique_ptr<ReadAhead> decoder);
    StoredGain swapStoredGain(const StoredGain &gain);
    // The length of the song being rendered, as now known. Render thread.
    int64_t totalFrames() const { return decoder_->totalFrames(); }
    void writeToRing(const float *frames, long count);
    // The longest the render thread sleeps waiting for room for `wanted`
    // frames before it looks again.
    std::chrono::microseconds roomWaitLimit(long wanted) const;
    void wakeConsumer(bool force);
    void startOutput(std::unique_lock<std::mutex> &lock);
    void startOutput();
    void checkOutput();

    std::unique_ptr<ReadAhead> decoder_;
    std::unique_ptr<Output> output_;
    Parameters &params_;
    Analyzer &analyzer_;
    StreamInfo info_;
    SpscRing ring_;
    long targetFill_; // frames the ring is kept at for real-time outputs
    long wakeFrames_; // a waiting consumer is woken at this fill

    // Guarded by mutex_: the calls queued for the render thread and its phase.
    std::mutex mutex_;
    std::deque<Event> requests_;
    RenderState render_;
    // What a caller sees: the state its last call asked for (written under
    // mutex_, read anywhere), and endAt_: the render thread's endIndex while
    // the last frames play out with no call since, else -1, so that state()
    // sees the end the moment it is heard.
    std::atomic<int> state_{Stopped};
    std::atomic<int64_t> endAt_{-1};
    // A seek made while paused, shown at once as the place (-1: none);
    // cleared by every other call. Guarded by mutex_.
    int64_t seekShown_ = -1;
    std::string deviceLoss_; // the device went away: why, until takeDeviceLoss hands it out
    std::atomic<bool> quitting_{false};
    bool outputRunning_ = false; // render thread: the output has been started

    // The render thread sleeps on renderWake_ alone: a call queued, a next
    // song handed, the close, and a pull that drained the ring to the fill it
    // asked for (producerWakeFill_, -1 while it is not waiting for room) all
    // notify it. An output thread waiting for frames sleeps on consumerWake_.
    Wake renderWake_;
    Wake consumerWake_;
    std::atomic<long> producerWakeFill_{-1};
    std::atomic<int64_t> producerWakeups_{0};
    std::atomic<bool> consumerWaiting_{false};
    std::atomic<bool> producerIdle_{true};
    bool countsUnderruns_ = false; // set at construction: the output plays in real time
    std::atomic<int64_t> underruns_{0};

    // Guarded by markerMutex_ (render thread and callers of heardTrackFrame).
    std::mutex markerMutex_;
    std::deque<Marker> markers_;
    std::deque<Boundary> boundaries_; // gone on to, not heard yet
    HeardTrack heard_;
    // The heard song's decoder, for its live length; null once it is closed
    // (heard_.info.totalFrames then holds the length it had reached).
    const ReadAhead *heardDecoder_ = nullptr;

    // Guarded by gainMutex_; storedGainVersion_ tells the render thread a new
    // one is there without taking the lock at every block.
    std::mutex gainMutex_;
    StoredGain storedGain_;
    std::atomic<uint32_t> storedGainVersion_{0};

    // Render thread only.
    TimeStretch stretch_;
    Volume level_; // the even-loudness gain, before the equalizer
    StoredGain levelStored_;
    uint32_t levelStoredSeen_ = 0;
    Equalizer equalizer_;
    Fader fader_;
    Volume volume_;
    std::vector<float> in_, out_;
    double decodedFrames_ = 0;
    bool decoderDone_ = false;
    bool skippingSilence_ = false; // looking for the first sound of a play from the start
    double expectedOut_ = 0;       // what the stretch stage should hand out, in output frames
    int64_t producedOut_ = 0;
    uint32_t bandsSeen_ = 0xFFFFFFFFu;
    // Gapless going on: the next song's decoder (guarded by mutex_), the song
    // being rendered and, until its end is heard, the one before it, so that
    // a transport call that reaches it in its last frames acts on it.
    std::unique_ptr<ReadAhead> next_;
    std::string nextPath_;
    StoredGain nextGain_;
    int nextCalls_ = 0;      // setNext calls so far (guarded by mutex_)
    int callsAtChange_ = -1; // nextCalls_ at the last change, while an unpaced output holds for the next call
    std::string renderPath_;
    StreamInfo renderInfo_;
    std::unique_ptr<ReadAhead> previous_;
    std::string previousPath_;
    StreamInfo previousInfo_;
    StoredGain previousGain_;
    int64_t previousEnd_ = -1; // output index of the swap, while previous_ is kept
    double trackStart_ = 0;    // where the song being rendered begins in decodedFrames_
    double previousStart_ = 0; // and where the one before it began

    std::thread thread_;
};

} // namespace engine
