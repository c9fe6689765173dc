#pragma once
// The whole program's logic in a temporary program folder (the real engine
// linked in beside it, scripted prompts) with the main window and the Song List
// window bound to it, as the program builds them.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "player/ProgramLogic.h"
#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/Startup.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"
#include "songlist/FileOpener.h"
#include "songlist/SongList.h"
#include "tags/TagEditorModel.h"
#include "ui/ProgramWindows.h"

namespace uitest
{

using testsupport::ProgramFolder;
using testsupport::writeToneWav;

struct Windows {
    ProgramFolder folder;
    QString dir = folder.path();
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingShell shell;
    player::ProgramLogic program{dir, prompts, shell};
    common::Engine &engine = program.engine;
    settings::Options &options = program.options;
    settings::WindowPlaces &places = program.places;
    settings::RecentMenus &recent = program.recent;
    settings::Settings &settings = program.settings;
    tags::TagEditorModel &tagEditor = program.tagEditor;
    songlist::SongList &songs = program.songs;
    player::Player &player = program.player;
    player::Sequencer &sequencer = program.sequencer;
    songlist::FileOpener &opener = program.opener;
    player::Startup &startup = program.startup;

    // Every window, bound as the program binds it.
    ui::ProgramWindows windows{program};
    ui::MainWindow &form1 = windows.form1;
    ui::SongListWindow &form2 = windows.form2;

    // Runs start-up; the monitor and Timer2 are stopped again so a test ticks by hand.
    player::Startup::Result start();
    // Sets CurrentTrackPath and opens it.
    void open(const QString &path);
    template <typename T = QWidget> T *control(const QString &name) const
    {
        return form1.findChild<T *>(name);
    }
};

} // namespace uitest
