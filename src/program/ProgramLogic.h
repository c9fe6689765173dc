#pragma once
// The program's logic objects, built in the order they depend on each other,
// exactly as the program builds them; the windows are bound to them and the
// tests drive them. The prompts and the shell are the caller's.
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "common/Engine.h"
#include "common/Prompts.h"
#include "common/SaveAsDialog.h"
#include "common/Shell.h"
#include "convert/Conversions.h"
#include "desktop/DesktopCommands.h"
#include "effects/EffectPanel.h"
#include "equalizer/GraphicEqualizer.h"
#include "player/Histories.h"
#include "player/MeasuredLoudness.h"
#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/SongLoudnessScan.h"
#include "player/Startup.h"
#include "settings/Options.h"
#include "settings/Properties.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"
#include "songlist/FileOpener.h"
#include "songlist/GenreLists.h"
#include "songlist/ListExport.h"
#include "songlist/SongList.h"
#include "tags/TagEditorCommands.h"
#include "tags/TagEditorModel.h"

namespace program
{

struct ProgramLogic {
    // dir: the program folder, which holds the engine and every data file.
    ProgramLogic(const QString &dir, common::Prompts &prompts, common::Shell &shell)
        : dir(dir), settings(dir, options, places, recent), tagEditor(dir),
          songs(dir, prompts, shell, &engine), player(dir, engine, prompts, options, tagEditor),
          sequencer(player, songs), opener(songs, options, recent, prompts, shell, sequencer),
          startup({engine, prompts, settings, songs, tagEditor, player}),
          equalizer(dir, engine, prompts, settings.EcoValue), saveAs(dir, prompts), genres(songs, prompts),
          exports(songs, options, saveAs, prompts),
          histories(songs.titleSearch(), tagEditor, settings, prompts), desktop(dir, prompts, shell),
          effects(engine, settings)
    {
        // The equalizer window's load runs while the settings load, as placing
        // the window loads it; start-up then restores its sliders.
        QObject::connect(&settings, &settings::Settings::loaded, &equalizer,
                         &equalizer::GraphicEqualizer::loadPresetTable);
        startup.applyEqualizer = [this](int slider, int position) {
            equalizer.setSliderPosition(slider, position);
        };
        wireEffects();
        wireLoudness();
        startup.mayExit = [this] { return conversions.confirmExit(); };
        conversions.selectWaveform = [this] { effects.mViewEffect(1); };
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
    player::Player player;
    // The loudness of songs that store no gain, measured as they play.
    player::MeasuredLoudness measured{dir, engine};
    // The Song List's loudness scan and ReplayGain tag write.
    player::SongLoudnessScan loudnessScan{engine, player.prompts(), songs, measured};
    player::Sequencer sequencer;
    songlist::FileOpener opener;
    player::Startup startup;
    equalizer::GraphicEqualizer equalizer;
    common::SaveAsDialog saveAs;
    songlist::GenreLists genres;
    songlist::ListExport exports;
    player::Histories histories;
    // The Properties dialog's commands.
    settings::Properties properties{settings, player.prompts()};
    // The tag editor's commands.
    tags::TagEditorCommands tagCommands{tagEditor, engine, player.prompts(),
                                        [this] { return player.state().CurrentTrackPath; }};
    desktop::DesktopCommands desktop;
    effects::EffectPanel effects;
    // The File menu's conversions of the current track.
    convert::Conversions conversions{
        {engine, player.prompts(), saveAs, [this] { return player.state().CurrentTrackPath; },
         [this] { return player.display().label(12); }, [this] { return player.state().EngineState; },
         [this] { player.transport().stop(); }}};

  private:
    // Every even-loudness change, and the values the settings load, reach the
    // engine (start-up has initialised it before the settings load).
    void wireLoudness()
    {
        const auto apply = [this] {
            const settings::Loudness &l = settings.loudness;
            player.applyLoudness(l.mode(), l.preampTenths(), l.untaggedTenths(), l.preventClipping());
            measured.attach();
            measured.setMeasuring(l.mode() != settings::Loudness::Off);
        };
        QObject::connect(&settings.loudness, &settings::Loudness::changed, &player, apply);
        QObject::connect(&settings, &settings::Settings::loaded, &player, apply);
    }

    // Start-up restores the effect speed, the effect and the colour scheme's
    // check mark through the panel's own commands, then starts Timer2; the
    // exit routine stops it.
    void wireEffects()
    {
        startup.applyEffectSpeed = [this](int esn) { effects.mViewEffectSpeed(esn); };
        startup.selectEffect = [this](int n) { effects.mViewEffect(n); };
        startup.selectColourScheme = [this](int scheme) { effects.checkColourScheme(scheme); };
        startup.startEffectTimer = [this] { effects.start(); };
        QObject::connect(&startup, &player::Startup::quitRequested, &effects, [this] { effects.stop(); });
    }
};

} // namespace program
