#pragma once
// The whole program's logic in a temporary program folder (the real engine
// linked in beside it, scripted prompts) with the main window and the Song List
// window bound to it, as the program builds them.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "common/Engine.h"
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
#include "ui/MainMenuBinding.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBinding.h"
#include "ui/SongListWindow.h"

namespace uitest
{

using testsupport::ProgramFolder;
using testsupport::writeToneWav;

struct Windows {
    ProgramFolder folder;
    QString dir = folder.path();
    common::Engine engine;
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingShell shell;
    settings::Options options;
    settings::WindowPlaces places;
    settings::RecentMenus recent;
    settings::Settings settings{dir, options, places, recent};
    songlist::SongList songs{dir, prompts, shell, &engine};
    tags::TagEditorModel tagEditor{dir};
    player::Player player{dir, engine, prompts, options, tagEditor};
    player::Sequencer sequencer{player, songs};
    songlist::FileOpener opener{songs, options, recent, prompts, shell, sequencer};
    player::Startup startup{{engine, prompts, settings, songs, tagEditor, player}};

    ui::MainWindow form1;
    ui::SongListWindow form2{songs, &form1};
    ui::Logic logic{player, sequencer, startup, songs, opener, settings};
    ui::MainWindowBinding faceBinding{form1, form2, logic};
    ui::MainMenuBinding menuBinding{form1.menus(), form2, logic};

    // Runs start-up; the monitor is stopped again so a test ticks by hand.
    player::Startup::Result start();
    // Sets CurrentTrackPath and opens it.
    void open(const QString &path);
    template <typename T = QWidget> T *control(const QString &name) const
    {
        return form1.findChild<T *>(name);
    }
};

} // namespace uitest
