#pragma once
// The program's start and end. run() is everything the main window's load
// does, in its fixed order: the engine check, the six data files, the
// defaults, LoadSettings, the window places, the cached reopen, the restores
// and the play mode; then the monitor starts. exitProgram() is the one exit
// routine (mFileApplicationEnd and the main window's close box).
//
// Ending the program is never done here: run() returns Ended and
// exitProgram() emits quitRequested(); the caller ends the event loop at once.
//
// The equalizer, the effect panel and the sub-windows are built after the
// start-up and reached through the hooks below; a hook left empty skips its
// step, so a test sets only the ones it watches.
#include <QObject>
#include <functional>

#include "settings/WindowPlaces.h"

namespace common
{
class Engine;
class Prompts;
} // namespace common
namespace settings
{
class Settings;
}
namespace songlist
{
class SongList;
}
namespace tags
{
class TagEditorModel;
}

namespace player
{

class Player;

class Startup : public QObject
{
    Q_OBJECT
  public:
    enum class Result { Running, Ended };

    // All must outlive the start-up object.
    struct Parts {
        common::Engine &engine;
        common::Prompts &prompts;
        settings::Settings &settings;
        songlist::SongList &songs;
        tags::TagEditorModel &tagEditor;
        Player &player;
    };

    explicit Startup(const Parts &parts, QObject *parent = nullptr);

    // The 21 steps, then the Resume option's reopen. Ended after the "読み込みエラー" box (engine missing or
    // not initialised) or a "リストファイル読み込みエラー" box (a data file that cannot be written); the
    // program must then end without saving.
    Result run();

    // Saves the settings when AppEndSave is on, closes the track, releases the
    // engine and emits quitRequested(). Safe to call once; later calls do
    // nothing.
    void exitProgram();
    bool exited() const { return done; }

    // Step 11: ESN 0, 1 or 2 (Timer2 at 40, 60 or 80 ms; mViewEffectSpeed(ESN)
    // checked); not called for other values.
    std::function<void(int ESN)> applyEffectSpeed;
    // Step 12 (FastGEValueLoad on): equalizer slider i (0..9) to part i of
    // EcoValue, as a change of that slider does; vbmp3_reload follows. Called
    // only for a part that reads as a whole number within the slider's range
    // -128..128: a part that is missing, no number or out of range leaves its
    // slider where it stands.
    std::function<void(int slider, int position)> applyEqualizer;
    // Step 13: shows a sub-window whose open flag is 1.
    std::function<void(settings::WindowPlaces::Window window)> showWindow;
    // Step 14: runs mViewEffect0N for EqualizerType 2..6, else mViewEffect01.
    std::function<void(int effect)> selectEffect;
    // Step 21: ENum other than 10 checks item ENum of mViewColorNum.
    std::function<void(int ENum)> selectColourScheme;
    // After the last step: starts the effect timer Timer2.
    std::function<void()> startEffectTimer;
    // Asked first by exitProgram: false keeps the program running (the user
    // chose to let a running conversion finish).
    std::function<bool()> mayExit;

  signals:
    void quitRequested();

  private:
    bool checkEngine();
    bool loadDataFiles();
    bool loadPlayCounts();
    void setDefaults();
    void settlePlayMode();
    // After the last step, with the Resume option on: the file of the last
    // save (CashPath) again at ResumePosition, playing when it was playing,
    // else paused there.
    void resume();
    void fileError(const QString &firstLine);

    Parts p;
    bool done = false;
};

} // namespace player
