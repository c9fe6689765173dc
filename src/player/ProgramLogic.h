#pragma once
// The program's logic objects, built in the order they depend on each other,
// exactly as the program builds them; the windows are bound to them and the
// tests drive them. The prompts and the shell are the caller's.
#include <QString>

#include "common/Engine.h"
#include "common/Prompts.h"
#include "common/Shell.h"
#include "effects/EffectPanel.h"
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

namespace player
{

struct ProgramLogic {
    // dir: the program folder, which holds the engine and every data file.
    ProgramLogic(const QString &dir, common::Prompts &prompts, common::Shell &shell)
        : dir(dir), settings(dir, options, places, recent), tagEditor(dir), songs(dir, prompts, shell, &engine),
          player(dir, engine, prompts, options, tagEditor), sequencer(player, songs),
          opener(songs, options, recent, prompts, shell, sequencer),
          startup({engine, prompts, settings, songs, tagEditor, player}),
          effects(engine, settings)
    {
        wireEffects();
    }
    ProgramLogic(const ProgramLogic &) = delete;
    ProgramLogic &operator=(const ProgramLogic &) = delete;

    QString dir;
    common::Engine engine;
    settings::Options options;
    settings::WindowPlaces places;
    settings::RecentMenus recent;
    settings::Settings settings;
    tags::TagEditorModel tagEditor;
    songlist::SongList songs;
    Player player;
    Sequencer sequencer;
    songlist::FileOpener opener;
    Startup startup;
    effects::EffectPanel effects;

  private:
    // Start-up restores the effect speed, the effect and the colour scheme's
    // check mark through the panel's own commands, then starts Timer2; the
    // exit routine stops it.
    void wireEffects()
    {
        startup.applyEffectSpeed = [this](int esn) { effects.mViewEffectSpeed(esn); };
        startup.selectEffect = [this](int n) { effects.mViewEffect(n); };
        startup.selectColourScheme = [this](int scheme) { effects.checkColourScheme(scheme); };
        startup.startEffectTimer = [this] { effects.start(); };
        QObject::connect(&startup, &Startup::quitRequested, &effects, [this] { effects.stop(); });
    }
};

} // namespace player
