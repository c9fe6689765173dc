#include "Startup.h"

#include <QDateTime>
#include <QLocale>

#include "MainDisplay.h"
#include "Monitor.h"
#include "Player.h"
#include "TitleScroll.h"
#include "Transport.h"
#include "common/DataFile.h"
#include "common/Engine.h"
#include "common/Format.h"
#include "common/Prompts.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/ValueForm.h"
#include "songlist/SongList.h"
#include "tags/TagEditorModel.h"

namespace player
{

using settings::Options;
using settings::WindowPlaces;

namespace
{
constexpr int EqualizerSliders = 10; // VScroll1(0)..VScroll1(9)
}

Startup::Startup(const Parts &parts, QObject *parent) : QObject(parent), p(parts)
{
    // The settings file keeps the player's volume and current file; the player
    // owns them and hands them over at every save.
    connect(&p.settings, &settings::Settings::aboutToSave, this, [this] {
        p.settings.LRDVolumeValue = p.player.state().LRDVolumeValue;
        p.settings.CashPath = p.player.state().CurrentTrackPath;
        // The Resume point: a stopped track is taken up again from its start.
        const PlayerState &st = p.player.state();
        p.settings.ResumePosition = st.EngineState != 0 ? st.PlayPosition : 0;
        p.settings.ResumePlaying = st.EngineState == 1;
    });
    // The main window's position counter copies the Song List's.
    connect(&p.songs, &songlist::SongList::counterChanged, this,
            [this](const QString &text) { p.player.display().setLabel(13, text); });
}

bool Startup::checkEngine()
{
    bool ok = p.engine.isLoaded() || p.engine.load(p.player.programDir());
    if (ok) {
        p.engine.init();
        ok = p.engine.init();
    }
    if (ok)
        return true;
    common::MessageBox box;
    box.title = QStringLiteral("読み込みエラー");
    box.lines = {QStringLiteral("VBMP3の初期化に失敗しました"),
                 QStringLiteral("VBMP3.dllを同フォルダに置いて下さい。")};
    box.icon = common::MessageBox::Icon::Warning;
    p.prompts.message(box);
    return false;
}

void Startup::fileError(const QString &firstLine)
{
    common::MessageBox box;
    box.title = QStringLiteral("リストファイル読み込みエラー");
    box.lines = {firstLine, QStringLiteral("読み取り専用になっている可能性があります。"),
                 QStringLiteral("読み込み専用のチェックマークを外してください。")};
    box.icon = common::MessageBox::Icon::Warning;
    p.prompts.message(box);
}

bool Startup::loadDataFiles()
{
    // What a rewrite cut short by a crash left beside its file goes first; the
    // file itself is whole, old or new.
    common::DataFile::removeStaleRewrites(p.songs.programDir());
    const QString other = QStringLiteral("ファイルを作成又は書き換えできません。");
    if (!p.songs.LoadAllSongs()) {
        fileError(QStringLiteral("[AllList]ファイルを作成又は書き換えできません。"));
        return false;
    }
    const std::function<bool()> rest[] = {
        [this] { return p.songs.titleSearch().load(); },
        [this] { return p.tagEditor.loadArtistHistory(); },
        [this] { return p.tagEditor.loadAlbumHistory(); },
        [this] { return p.songs.loadGenreNames(); },
        [this] { return loadPlayCounts(); },
    };
    for (const auto &load : rest)
        if (!load()) {
            fileError(other);
            return false;
        }
    return true;
}

bool Startup::loadPlayCounts()
{
    PlayCounts &counts = p.player.counts();
    if (!counts.load())
        return false;
    if (counts.loadWasCut())
        p.prompts.message(
            common::DataFile::cutWarning(QStringLiteral("CntFile.dat"), PlayCounts::MaxEntries));
    return true;
}

void Startup::setDefaults()
{
    PlayerState &st = p.player.state();
    st.PitchValue = 100;
    st.LRDVolumeValue = 100;
    p.settings.effects = settings::EffectValues{};
    p.settings.LRDVolumeValue = 100;
    settings::RecentMenus &recent = p.settings.recent();
    recent.setHisFileFrag(0);
    recent.setHisFolderFrag(0);
    WindowPlaces &places = p.settings.places();
    for (auto w : {WindowPlaces::Property, WindowPlaces::Graphic, WindowPlaces::Tag, WindowPlaces::Version})
        places.setOpenFlag(w, 0);
    st.PlayRequested = false;
    st.OpenPending = false;
    st.HistoryFolderMode = false;
    st.HistoryTrackOpen = false;
}

void Startup::settlePlayMode()
{
    Options &o = p.settings.options();
    const int on =
        int(o.isOn(Options::RepeatPlay)) + int(o.isOn(Options::TrackPlay)) + int(o.isOn(Options::RandomPlay));
    if (on == 0) {
        o.setOn(Options::RepeatPlay, true);
    } else if (on > 1) {
        o.setOn(Options::RepeatPlay, false);
        o.setOn(Options::TrackPlay, false);
        o.setOn(Options::RandomPlay, false);
    }
    // The indicators follow the three options (Player keeps them in step).
}

Startup::Result Startup::run()
{
    PlayerState &st = p.player.state();
    MainDisplay &d = p.player.display();
    Options &o = p.settings.options();
    WindowPlaces &places = p.settings.places();

    st.EngineState = 0; // 1
    if (!checkEngine()) // 3
        return Result::Ended;
    if (!loadDataFiles()) // 4
        return Result::Ended;
    d.setLabel(13, p.songs.counterText());              // 5
    const QDateTime now = QDateTime::currentDateTime(); // 6
    d.setLabel(5, QStringLiteral("0000"));
    d.setLabel(6, QLocale::system().toString(now.date(), QLocale::ShortFormat));
    d.setLabel(7, now.time().toString(QStringLiteral("HH:mm:ss")));
    setDefaults(); // 7

    p.settings.LoadSettings(); // 8
    st.CurrentTrackPath = p.settings.CashPath;

    if (places.left(WindowPlaces::Main) >= 40000) // 9
        places.setLeft(WindowPlaces::Main, 0);
    if (places.top(WindowPlaces::Main) >= 40000)
        places.setTop(WindowPlaces::Main, 0);

    // 10: with no stored file there is nothing to reopen (opening "" would
    // only report an open error for a file nobody named).
    if (o.isOn(Options::CashMode) && !st.CurrentTrackPath.isEmpty()) {
        p.player.OpenTrack();
        p.player.transport().stop();
    }

    const settings::EffectValues &fx = p.settings.effects; // 11
    if (fx.ESN >= 0 && fx.ESN <= 2 && applyEffectSpeed)
        applyEffectSpeed(fx.ESN);

    if (o.isOn(Options::FastGEValueLoad)) { // 12
        // A part the slider cannot take is skipped, as a failing step is.
        const QStringList parts = p.settings.EcoValue.split(QLatin1Char(','));
        for (int i = 0; i < EqualizerSliders && i < parts.size(); ++i)
            if (const auto position = settings::ValueForm::readWhole(parts[i], -128, 128);
                position && applyEqualizer)
                applyEqualizer(i, *position);
        p.engine.reload();
    }

    if (showWindow) // 13
        for (auto w :
             {WindowPlaces::Property, WindowPlaces::Graphic, WindowPlaces::Tag, WindowPlaces::Version})
            if (places.openFlag(w) == 1)
                showWindow(w);

    if (selectEffect) // 14
        selectEffect(fx.EqualizerType >= 2 && fx.EqualizerType <= 6 ? fx.EqualizerType : 1);

    st.VolumeMuted = false; // 15
    d.setMuted(false);
    p.player.transport().applyVolume(p.settings.LRDVolumeValue);

    p.settings.recent().applyPlaceholders(); // 16

    if (o.isOn(Options::TitleStop)) // 17
        p.player.titleScroll().TitleRestartPending = true;

    if (places.left(WindowPlaces::Main) < 0) // 18
        places.setLeft(WindowPlaces::Main, 0);
    if (places.top(WindowPlaces::Main) < 0)
        places.setTop(WindowPlaces::Main, 0);

    if (!o.isOn(Options::CashMode)) { // 19
        st.CurrentTrackPath.clear();
        p.player.CloseTrack();
    }

    settlePlayMode(); // 20

    if (fx.ENum != 10 && selectColourScheme) // 21
        selectColourScheme(fx.ENum);

    if (o.isOn(Options::Resume))
        resume();

    p.player.monitor().start();
    if (startEffectTimer)
        startEffectTimer();
    return Result::Running;
}

void Startup::resume()
{
    // CashPath is the file of the last save; with CashMode on step 10 has
    // opened it already (and counted it), so it is not opened twice.
    PlayerState &st = p.player.state();
    if (p.settings.CashPath.isEmpty())
        return;
    if (!p.settings.options().isOn(Options::CashMode)) {
        st.CurrentTrackPath = p.settings.CashPath;
        p.player.OpenTrack(); // a file that is gone shows the open error, as step 10 would
    }
    if (!p.player.hasTrack())
        return;
    Transport &t = p.player.transport();
    t.stop();
    const int at = p.settings.ResumePosition;
    const bool playing = p.settings.ResumePlaying;
    if (!playing && at <= 0)
        return; // it was stopped: open and stopped, as the cached reopen leaves it
    t.playPause();
    // A stored place the track does not reach (a hand-edited file, a file
    // that became shorter) starts it from the beginning.
    if (at > 0 && at < p.player.totalLength())
        p.engine.seek(at);
    if (!playing)
        t.playPause(); // waits paused there; Play resumes from the place
    st.EngineState = p.engine.getState(&st.PlayPosition);
}

void Startup::exitProgram()
{
    if (done || (mayExit && !mayExit()))
        return;
    done = true;
    // Check10: the sub-windows stay hidden at the next start.
    if (p.settings.options().isOn(Options::HideSubWindows))
        for (auto w :
             {WindowPlaces::Property, WindowPlaces::Graphic, WindowPlaces::Tag, WindowPlaces::Version})
            p.settings.places().setOpenFlag(w, 0);
    if (p.settings.options().isOn(Options::AppEndSave))
        p.settings.SaveSettings();
    p.player.CloseTrack();
    p.player.monitor().stop();
    if (p.engine.isLoaded())
        p.engine.free();
    emit quitRequested();
}

} // namespace player
