#pragma once
// The File menu's four conversions of the current track: mFileEncode (WAV to
// MP3), mFileDecode (MP3 to WAV), mFileChangeRMP and mFileChangeMP3 (MP3 to
// RMP and back, beside the file). Each checks the file's type (letter case
// ignored), refuses a second conversion while one runs, asks to stop playback,
// takes the target from the Save-As dialog (encode and decode), switches the
// effect area to the waveform and starts the engine's job.
//
// The engine converts on its own thread; a poll on the UI thread follows it
// and tells the progress window what happens: the percent, then the end
// (done, failed with the engine's reason in Japanese, refused at the start,
// or stopped by the window's "中止" or by a command that ends an encode:
// stop, close, exit). The engine never overwrites a file: a target the user
// agreed to replace is written under a fresh name beside it and renamed over
// it only once complete, so a failed or stopped conversion leaves the old
// file as it was and no new file behind.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

#include "common/Engine.h"
#include "common/FailureReason.h"

namespace common
{
class Prompts;
class SaveAsDialog;
} // namespace common

namespace convert
{

class Conversions : public QObject
{
    Q_OBJECT
  public:
    enum class Kind { Encode, Decode, ChangeRmp, ChangeMp3 };
    enum class Outcome { None, Running, Done, Failed, Refused, Stopped };
    static constexpr int PollMs = 100;

    // What the player shares with the conversions; all must outlive them.
    struct Parts {
        common::Engine &engine;
        common::Prompts &prompts;
        common::SaveAsDialog &saveAs;
        std::function<QString()> CurrentTrackPath;
        std::function<QString()> fileType; // the type label Label12: the extension as written
        std::function<int()> EngineState;
        std::function<void()> stopCommand; // Command2 "停止"
    };

    // The last conversion started (or refused at its start).
    struct Job {
        Kind kind = Kind::Encode;
        QString source;
        QString target;  // the file the user gets
        QString written; // what the engine writes: the target, or a fresh name beside it
        Outcome outcome = Outcome::None;
        int percent = 0;
        QString status;         // the progress window's status line
        QString engineSentence; // the engine's own words about a failure
    };

    explicit Conversions(const Parts &parts, QObject *parent = nullptr);

    void mFileEncode();
    void mFileDecode();
    void mFileChangeRMP();
    void mFileChangeMP3();

    // The progress window's "中止": ends a running encode, whose partial
    // output the engine removes.
    void stopEncode();
    // Exit while a conversion runs asks first; true when the program may end
    // (the exit routine then ends the job through CloseTrack and vbmp3_free).
    bool confirmExit();

    bool isRunning() const { return current.outcome == Outcome::Running; }
    const Job &job() const { return current; }
    // One look at the engine's job; the poll timer runs it while a job runs.
    void poll();

    // Step 5 of encode and decode: the effect-1 menu command (mViewEffect01),
    // run after the dialog and before the engine call.
    std::function<void()> selectWaveform;

    // The file the engine's change writes beside path: its extension
    // replaced by extension (".rmp", ".mp3"), or added when it has none.
    static QString sibling(const QString &path, const QString &extension);
    static QString caption(Kind kind);

  signals:
    // A new job: job() says what becomes what.
    void jobStarted();
    // Its percent or outcome changed.
    void jobChanged();

  private:
    void run(Kind kind);
    bool mayStart(Kind kind, const QString &title);
    common::Engine::Result startEngine(Kind kind, const QString &source, const QString &written);
    void begin(Kind kind, const QString &source, const QString &target, const QString &written);
    // noted: the system error the engine (or the final rename) met, when any.
    void refuse(const QString &sentence, common::FailureReason::SystemError noted);
    void end(Outcome outcome, const QString &sentence = {}, common::FailureReason::SystemError noted = {});
    QString reasonFor(const QString &sentence, common::FailureReason::SystemError noted) const;

    Parts p;
    Job current;
    QTimer timer;
};

} // namespace convert
