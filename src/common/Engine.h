#pragma once
// The audio engine, loaded by path from the program folder (never through the
// system's library search), so that a missing or broken engine is a real path
// the program reports.
//
// Every call into the engine goes through the typed members below: texts and
// paths as QString, OK / not OK as bool, a value that only an OK call gives as
// std::optional, and a call whose failure a box explains as a Result that
// carries the engine's reason. Each member is the engine function of the same
// name (vbmp3_<name> in engine/vbmp3.h). On an engine that is not loaded every
// member does nothing and gives its failure value (false, nullopt, 0).
//
// Adding an engine function (say vbmp3_setNext):
//   1. its name in the list in EngineFunctions.h (X(setNext)): the pointer,
//      its type (from the declaration in vbmp3.h) and its loading come from
//      that one line;
//   2. a typed member here, next to its kin, saying what OK means
//      (bool setNext(const QString &path););
//   3. its definition in Engine.cpp, calling through `fn->setNext` with
//      call(), which gives the failure value on an engine that is not loaded:
//        return ok(call(fn->setNext, 0, path(p).constData()));
// The raw pointers stay behind Engine; no caller in the program sees one.
#include <QLibrary>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "FailureReason.h"
#include "engine/vbmp3.h"

namespace common
{

struct EngineFunctions;

class Engine
{
  public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // The engine's file name in a program folder.
    static QString libraryFileName();

    // Loads the engine from the folder; false (with errorString()) when the file
    // is missing or lacks a function.
    bool load(const QString &programDir);
    bool isLoaded() const { return loaded; }
    QString errorString() const { return error; }

    // The outcome of a call whose failure a box explains: true when it was
    // done; else the engine's sentence and the system error it noted, taken
    // right after the call.
    struct Result {
        bool done = true;
        QString sentence;                 // the engine's English; never shown as it is
        FailureReason::SystemError noted; // {0} when the failure was the engine's own
        explicit operator bool() const { return done; }
        // The reason in the program's Japanese (FailureReason::ofEngine).
        QString reason(const QString &otherwise, const QStringList &paths = {}) const;
    };

    // --- lifetime
    bool init(); // OK when the engine is ready; may be called again
    void free();

    // --- the one open file; stop and close before each open
    std::optional<TrackInfo> open(const QString &path);
    void close();

    // --- the transport
    // 0 stopped, 1 playing, 2 paused; *position (when given) the second heard.
    int getState(int *position = nullptr) const;
    bool play(); // from the start
    bool stop();
    bool pause();
    bool restart(); // resume after pause
    bool seek(int seconds);
    bool seekFrame(int frame);
    int getPlaySamples() const;  // frames heard so far
    int getTotalSamples() const; // frames in the track

    // --- the song that follows on the same output (gapless play)
    // Hands the song to go on with at the end of the one playing; an empty
    // path takes back what was handed. Not OK when the song cannot follow
    // (it does not open, another rate or channel count): it is opened at the
    // end as before.
    bool setNext(const QString &path);
    // How often the engine has gone on to a handed song since the last open.
    int getTrackChanges() const;
    // The record and the path of the song being heard; nullopt when nothing
    // is open.
    std::optional<TrackInfo> getTrackInfo() const;
    std::optional<QString> getTrackPath() const;

    // --- the sound
    bool setSoftVolume(int left, int right);
    bool setVolume(int left, int right); // the system mixer
    bool setEqualizer(const std::array<int, 10> &bands);
    bool reload();
    bool setPitch(int percent);
    bool setStepPitch(int speed, int step);
    bool setFadeIn(bool on);
    bool setFadeOut(bool on);
    bool setSkipLeadingSilence(bool on);
    bool setReplayGain(int mode, int preampTenths, int untaggedTenths, bool preventClipping);
    bool setOrderedPlay(bool ordered);
    // The gain the open file gets, in hundredths of a dB; nullopt with no file open.
    std::optional<int> getReplayGain() const;

    // --- loudness, measured on the calling thread (a worker's: it decodes the whole song)
    // Integrated loudness in hundredths of LUFS, true peak in hundred-thousandths
    // of full scale.
    struct Loudness {
        int loudness = 0;
        int truePeak = 0;
    };
    // nullopt when the song cannot be decoded, is silent or progress stopped it.
    // set != 0 also counts the song towards that album set; progress (when
    // given) hears 0..1000 and stops the work by returning 0.
    std::optional<Loudness> measureLoudness(int set, const QString &path, vbmp3_Progress progress = nullptr,
                                            void *context = nullptr);
    // A new empty album set; nullopt when none is free.
    std::optional<int> loudnessBegin();
    // All songs measured into the set, gated as one programme; nullopt for an empty set.
    std::optional<Loudness> loudnessTotal(int set) const;
    bool loudnessEnd(int set);
    // The program's table of measured songs, asked on the opening thread for a
    // song whose tags store no gain; a null lookup removes it.
    bool setMeasuredGains(vbmp3_GainLookup lookup, void *context);
    // ReplayGain values written into the song's tag: gains in hundredths of a dB,
    // peaks as Loudness has them; the album pair only when album is true.
    bool writeReplayGain(const QString &path, int trackGain, int trackPeak, bool album, int albumGain = 0,
                         int albumPeak = 0);

    // --- the effect views, 256 values each
    bool getWave(int (&left)[256], int (&right)[256]) const;
    bool getSpectrum(int (&left)[256], int (&right)[256]) const;

    // --- tags
    // The name of genre number n of the ID3v1 table (the engine's placeholder
    // for a number outside it).
    QString getGenre(int number) const;
    // nullopt when the file has no tag or cannot be read.
    std::optional<TagInfo> getFileTagInfoEX(const QString &path) const;
    Result setTagInfoEX(const QString &path, const TagInfo &tag, bool writeV1, bool writeV2);
    int getVersion() const;

    // --- conversions, each on the engine's worker (progress: getConvertState)
    Result decodeWave(const QString &target); // the open file -> 16-bit WAV
    Result encodeOpen(const QString &source, int (&settings)[4]);
    Result encodeStart(const QString &target);
    void encodeStop();
    Result changeRmp(const QString &path);
    Result changeMp3(const QString &path);
    // 0 idle, 1 running, 2 finished, 3 failed; *percent (when given) 0..100.
    int getConvertState(int *percent = nullptr) const;

    // --- the output
    bool setOutput(const QString &spec); // takes effect at the next open
    // The engine's sentence, once, after an open that found no usable device.
    std::optional<QString> getOutputNotice();
    // The engine's sentence, once, after playback ended because the device went away.
    std::optional<QString> getDeviceLoss();

    // --- the last failure
    // The engine's sentence about it (the load error before the engine is loaded).
    QString lastError() const;
    // The system error it noted, and what the failing call worked on.
    FailureReason::SystemError getLastSystemError() const;
    // Both, as a failed Result.
    Result lastFailure() const;

    // Paths and record texts cross the interface in the system code page (UTF-8).
    // A path holding a NUL names no file (the interface would read it only up
    // to the NUL, a different file): it crosses as the empty path, which opens
    // nothing.
    static QByteArray path(const QString &p) { return p.contains(QChar(0)) ? QByteArray() : p.toUtf8(); }
    // A record field as text: up to the first NUL, trailing spaces trimmed.
    static QString text(const char *field, int size);
    // Writes text into a record field, left-aligned and padded with spaces, cut
    // at a character boundary.
    static void setText(char *field, int size, const QString &value);

    // The raw functions, for the tests that count the calls made to one
    // (tests/EngineCalls.h); the program never calls through them.
    EngineFunctions &functionsForTests() { return *fn; }

  private:
    // The engine's OK: the low word set.
    static bool ok(int result) { return (result & 0xFFFF) != 0; }
    // Calls the function when the engine is loaded; else gives `otherwise`.
    template <typename F, typename... Args> int call(F *f, int otherwise, Args... args) const
    {
        return loaded && f ? f(args...) : otherwise;
    }
    Result outcome(int result) const { return ok(result) ? Result{} : lastFailure(); }

    std::unique_ptr<EngineFunctions> fn;
    QLibrary library;
    bool loaded = false;
    QString error;
};

} // namespace common
