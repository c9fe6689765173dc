#pragma once
// A whole program's logic in a temporary program folder: the real engine
// (linked into the folder, as the program finds it beside itself), the data
// files, the settings, the song list, the player and its start-up.
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/Startup.h"
#include "program/ProgramLogic.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"
#include "songlist/SongList.h"
#include "tags/TagEditorModel.h"

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[' << list.join(QStringLiteral("] [")).toStdString() << ']';
}

namespace playertest
{

using testsupport::ProgramFolder;
using testsupport::writeToneWav;

// One run of the program's logic in a folder.
struct Program {
    explicit Program(const ProgramFolder &folder);
    // A folder made elsewhere (by a parent process that runs this one).
    explicit Program(const QString &folder);
    ~Program();

    QString dir;
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingShell shell;
    program::ProgramLogic logic{dir, prompts, shell};
    common::Engine &engine = logic.engine;
    settings::Options &options = logic.options;
    settings::WindowPlaces &places = logic.places;
    settings::RecentMenus &recent = logic.recent;
    settings::Settings &settings = logic.settings;
    tags::TagEditorModel &tagEditor = logic.tagEditor;
    songlist::SongList &songs = logic.songs;
    player::Player &player = logic.player;
    player::Sequencer &sequencer = logic.sequencer;
    songlist::FileOpener &opener = logic.opener;
    player::Startup &startup = logic.startup;

    player::PlayerState &state() { return player.state(); }
    QString label(int n) const { return player.display().label(n); }
    // Runs start-up; the monitor and Timer2 are stopped again so tests tick by hand.
    player::Startup::Result start();
    // Sets CurrentTrackPath and opens it.
    void open(const QString &path);
};

// The engine reports what is heard, so a seek shows after the output's
// latency: waits (up to 3 s) until the position is within a second of
// `seconds` and returns the position it saw last.
int positionNear(common::Engine &engine, int seconds);

// A 16-bit mono WAV of the given length whose samples are a sparse hole, so a
// long track costs no disk and no time to make.
bool writeSilentWav(const QString &path, int seconds, int rate = 8000);

} // namespace playertest
