/*
 * Chooses what plays after a track ends and carries out the previous, next and random commands.
 * The monitor calls step(), which weighs the last engine state and PlayRequested against the
 * play-mode options and then replays the track or runs next(), previous() or randomPlay(). Those
 * commands move the Song List's selection first, copy its path into CurrentTrackPath, call
 * Player's OpenTrack and start the engine, in that order, because each stage reads what the one
 * before left in the shared PlayerState. While any of them is under way the running counter is
 * above zero, and step() then decides nothing. Random play can also draw its pick early through
 * upcoming() and use that same pick at the end.
 */
#include "Sequencer.h"

#include <QDateTime>

#include "common/Engine.h"
#include "common/Prompts.h"
#include "player/MainDisplay.h"
#include "player/Monitor.h"
#include "player/Player.h"
#include "player/TitleScroll.h"
#include "player/Transport.h"
#include "settings/Options.h"
#include "songlist/SongList.h"

namespace player
{

using settings::Options;

Sequencer::Sequencer(Player &player, songlist::SongList &songs, QObject *parent)
    : QObject(parent), player(player), songs(songs), generator(std::random_device{}())
{
    // These hooks capture this and live in objects that outlast the sequencer, so each one set
    // here must be cleared again in the destructor.
    player.monitor().sequencingStep = [this] { step(); };
    songs.playPath = [this](const QString &path) { playFromList(path); };
    // The add-songs dialog starts in FastDir while AddDirSelect is on.
    songs.addSongsStartFolder = [this] {
        // The this-> matters: a bare player would name the constructor's parameter, which the
        // lambda does not capture.
        const Options &opts = this->player.options();
        return opts.isOn(Options::AddDirSelect) ? opts.FastDir() : QString();
    };
    songs.addSelectsNewSong = [this] { return this->player.options().isOn(Options::AddCursor); };
}

Sequencer::~Sequencer()
{
    player.monitor().sequencingStep = nullptr;
    songs.playPath = nullptr;
    songs.addSongsStartFolder = nullptr;
    songs.addSelectsNewSong = nullptr;
}

// Without a ready engine, EngineState and PlayPosition keep their last values.
void Sequencer::readState()
{
    PlayerState &st = player.state();
    if (player.engineReady())
        st.EngineState = player.engine().getState(&st.PlayPosition);
}

// The blocks run in a fixed order on one shared state, and each that restarts play reads the state
// again. If repeat play gets the engine to 1, the track and random blocks below find no end to act
// on, even with their modes on.
void Sequencer::step()
{
    PlayerState &st = player.state();
    const Options &opts = player.options();
    common::Engine &engine = player.engine();
    const bool ready = player.engineReady();

    // Placed before the guard, so a pending open withdraws the play request even while a message
    // box is up, and the old track's end starts nothing.
    if (st.OpenPending)
        st.PlayRequested = false;
    if (running > 0 || st.openErrorShowing > 0)
        return; // a command is waiting on a message box

    if (opts.isOn(Options::RepeatPlay) && st.PlayRequested && st.EngineState == 0) {
        // Replays what the engine already has open; neither the selection nor CurrentTrackPath
        // changes.
        if (ready) {
            engine.stop();
            engine.play();
        }
        readState();
        player.showPlayCount();
    }

    if (opts.isOn(Options::TrackPlay) && st.PlayRequested && st.EngineState == 0) {
        // Both flow flags on (only from a stored setting) runs next, then previous.
        if (opts.isOn(Options::ListMode01))
            next();
        // EngineState is not tested again in between: with both flags on and entry 3 selected,
        // next() opens 4 and previous() then opens 3.
        if (opts.isOn(Options::ListMode02))
            previous();
        player.parkStrip();
        readState();
    }

    if (opts.isOn(Options::RandomPlay) && st.PlayRequested) {
        // Random play waits here while the engine plays or is paused; only state 0 counts as the
        // end.
        if (st.EngineState != 0)
            return;
        randomPlay(true);
        readState();
        player.parkStrip();
    }

    // With a mode on, the title and the strip are left to the blocks above; only a stop that
    // nothing follows puts them to rest.
    const bool anyMode =
        opts.isOn(Options::RepeatPlay) || opts.isOn(Options::TrackPlay) || opts.isOn(Options::RandomPlay);
    if (st.EngineState == 0 && !anyMode) {
        player.titleScroll().stop();
        player.parkStrip();
    }
}

// The caller must have selected the entry, since the path comes from the selection. The state is
// read at once because step() goes on to test EngineState, where the ended track's 0 would pass
// for another end.
void Sequencer::openAndPlay()
{
    PlayerState &st = player.state();
    st.CurrentTrackPath = songs.selectedPath();
    player.OpenTrack();
    if (player.engineReady())
        player.engine().play();
    st.PlayRequested = true;
    readState();
}

// Ask once per command, as the question itself uses up the flag: a second call would return true.
// An empty list answers first and leaves the flag up.
bool Sequencer::commandMayRun()
{
    // An empty list does nothing; the first command after an open from the
    // recent-file menu only clears HistoryTrackOpen.
    if (songs.count() == 0)
        return false;
    PlayerState &st = player.state();
    if (st.HistoryTrackOpen) {
        st.HistoryTrackOpen = false;
        return false;
    }
    return true;
}

// Counts from the selected entry, not from the song playing. With 5 songs, entry 1 leads to 2;
// entry 4 leads to 0 with ListReturnMode01 on and stops otherwise. No selection (-1) starts at 0.
void Sequencer::next()
{
    if (!commandMayRun())
        return;
    const int n = songs.count();
    // Held until the command returns, so monitor ticks inside a failed open's message box leave
    // step() at its guard.
    const Running busy(running);
    const int selected = songs.selectedIndex();
    if (selected + 1 == n) {
        if (!player.options().isOn(Options::ListReturnMode01)) {
            player.transport().stop();
            return;
        }
        songs.SelectEntry(0);
    } else {
        songs.SelectEntry(selected < 0 ? 0 : selected + 1);
    }
    openAndPlay();
}

// Entry 0 and no selection (-1) both count as the top: with 5 songs they lead to entry 4, or to a
// stop when ListReturnMode02 is off.
void Sequencer::previous()
{
    if (!commandMayRun())
        return;
    const int n = songs.count();
    const Running busy(running);
    const int selected = songs.selectedIndex();
    if (selected > 0) {
        songs.SelectEntry(selected - 1);
    } else {
        if (!player.options().isOn(Options::ListReturnMode02)) {
            player.transport().stop();
            return;
        }
        songs.SelectEntry(n - 1);
    }
    openAndPlay();
}

double Sequencer::stirredDraw()
{
    if (draw)
        return draw();
    // Stirred with the time of day before every draw, keeping the earlier state,
    // so draws within one clock tick still differ.
    generator.seed(generator() ^ quint64(QDateTime::currentMSecsSinceEpoch()));
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

int Sequencer::drawIndex()
{
    const PlayerState &st = player.state();
    const int n = songs.count();
    int index = 0;
    for (int draws = 1;; ++draws) {
        // The product in single precision, as the index has always been taken.
        index = std::min(n - 1, int(float(n) * float(stirredDraw())));
        // Compares paths, not positions, so a second entry holding the current file is drawn again
        // too.
        const bool same = songs.entries()[index].path == st.CurrentTrackPath;
        if (!player.options().isOn(Options::EqualMusic) || n <= 1 || !same || draws >= EqualMusicDraws)
            break;
    }
    return index;
}

// The range is tested before the entry is read, as the list may have shrunk. If a song inserted
// above moves the pick from entry 4 to 5, the path at 4 no longer matches and a new draw follows.
bool Sequencer::keptPickHolds() const
{
    return keptIndex >= 0 && keptIndex < songs.count() && songs.entries()[keptIndex].path == keptPath &&
           keptFor == player.state().CurrentTrackPath;
}

std::optional<Sequencer::Upcoming> Sequencer::upcoming()
{
    const PlayerState &st = player.state();
    const Options &opts = player.options();
    const int n = songs.count();
    if (!st.PlayRequested || st.OpenPending || st.CurrentTrackPath.isEmpty())
        return std::nullopt;
    // Modes in the order step() tries them: the first that is on decides.
    if (opts.isOn(Options::RepeatPlay))
        return Upcoming{-1, st.CurrentTrackPath};
    // The flag is only looked at here; clearing it, as commandMayRun() does, would change what the
    // real end does.
    if (n == 0 || st.HistoryTrackOpen)
        return std::nullopt;
    if (opts.isOn(Options::TrackPlay)) {
        const bool down = opts.isOn(Options::ListMode01), up = opts.isOn(Options::ListMode02);
        if (down == up)
            return std::nullopt;
        const int selected = songs.selectedIndex();
        int index = -1;
        // Mirrors next() and previous(), with -1 standing for a stop: with 5 songs and entry 4
        // selected, flowing down gives 0 with wrap and -1 without.
        if (down)
            index = selected + 1 == n ? (opts.isOn(Options::ListReturnMode01) ? 0 : -1)
                                      : std::max(selected + 1, 0);
        else
            index = selected > 0 ? selected - 1 : (opts.isOn(Options::ListReturnMode02) ? n - 1 : -1);
        if (index < 0)
            return std::nullopt;
        return Upcoming{index, songs.entries()[index].path};
    }
    if (opts.isOn(Options::RandomPlay)) {
        // Repeated calls return the same pick, so the song announced is the one randomPlay(true)
        // opens.
        if (!keptPickHolds()) {
            keptIndex = drawIndex();
            keptPath = songs.entries()[keptIndex].path;
            keptFor = st.CurrentTrackPath;
        }
        return Upcoming{keptIndex, keptPath};
    }
    return std::nullopt;
}

void Sequencer::random()
{
    randomPlay(false);
}

void Sequencer::randomPlay(bool atEnd)
{
    if (!commandMayRun())
        return;
    PlayerState &st = player.state();
    const Options &opts = player.options();
    const Running busy(running);
    common::Engine &engine = player.engine();
    const bool ready = player.engineReady();
    if (ready)
        engine.stop();
    int failures = 0;
    // At an end the pick made early for it is the first one taken; the random
    // command draws afresh.
    const bool kept = atEnd && keptPickHolds();
    int index = kept ? keptIndex : -1;
    // Cleared after kept and index have been taken from it, so a pick serves one end only.
    keptIndex = -1;
    while (true) {
        if (index < 0)
            index = drawIndex();
        songs.SelectEntry(index);
        // After a failed probe the next pass must draw anew instead of trying the same entry.
        index = -1;
        st.CurrentTrackPath = songs.selectedPath();
        // With the option off the first draw stands unprobed, and OpenTrack meets a missing file
        // itself.
        if (!opts.isOn(Options::RandomFileNo))
            break;
        // An engine that is not ready counts as a failed probe on each pass, so the loop still
        // ends at the limit.
        if (ready) {
            if (const std::optional<TrackInfo> opened = engine.open(st.CurrentTrackPath)) {
                st.trackInfo = *opened;
                break;
            }
        }
        if (++failures >= ProbeFailureLimit) {
            // Random play ends here, before the box: otherwise the monitor
            // would start the command again and show the warning on every tick.
            st.PlayRequested = false;
            player.prompts().message(common::MessageBox{QStringLiteral("リスト読み込み警告"),
                                                        {QStringLiteral("不明ファイルが多すぎます。"),
                                                         QStringLiteral("リストを作り直してください。")},
                                                        common::MessageBox::Icon::Warning,
                                                        common::MessageBox::Buttons::Ok});
            return;
        }
    }
    player.titleScroll().restart();
    player.OpenTrack();
    if (ready)
        engine.play();
    st.PlayRequested = true;
    readState();
}

void Sequencer::showIndicators()
{
    const Options &opts = player.options();
    MainDisplay &shown = player.display();
    shown.setIndicator(MainDisplay::Image1, opts.isOn(Options::RepeatPlay));
    shown.setIndicator(MainDisplay::Image2, opts.isOn(Options::TrackPlay));
    shown.setIndicator(MainDisplay::Image3, opts.isOn(Options::RandomPlay));
}

// wasOn is read before the loop overwrites it. With track play on, choosing random leaves random
// alone on; choosing random again turns all three off.
void Sequencer::playMode(int key)
{
    Options &opts = player.options();
    const auto chosen = Options::Key(key);
    const bool wasOn = opts.isOn(chosen);
    for (Options::Key mode : {Options::RepeatPlay, Options::TrackPlay, Options::RandomPlay})
        opts.setOn(mode, !wasOn && mode == chosen);
    showIndicators();
}

void Sequencer::mSetRepeatPlay()
{
    playMode(Options::RepeatPlay);
}
void Sequencer::mSetTrackPlay()
{
    playMode(Options::TrackPlay);
}
void Sequencer::mSetRandomPlay()
{
    playMode(Options::RandomPlay);
}

// Writes both flags, so one choice also ends a stored setting that had both on.
void Sequencer::mSetUptoDown()
{
    player.options().setOn(Options::ListMode01, true);
    player.options().setOn(Options::ListMode02, false);
}

void Sequencer::mSetDowntoUp()
{
    player.options().setOn(Options::ListMode01, false);
    player.options().setOn(Options::ListMode02, true);
}

void Sequencer::mSetEndMusicFastReturn()
{
    player.options().toggle(Options::ListReturnMode01);
}
void Sequencer::mSetFastMusicEndBack()
{
    player.options().toggle(Options::ListReturnMode02);
}
void Sequencer::mSetFileNot()
{
    player.options().toggle(Options::RandomFileNo);
}
void Sequencer::mSetNotRemusic()
{
    player.options().toggle(Options::EqualMusic);
}

// Plays the path without touching the selection, so a later next() still walks from whichever
// entry is selected. HistoryTrackOpen is not consulted either.
void Sequencer::playFromList(const QString &path)
{
    const Running busy(running);
    PlayerState &st = player.state();
    st.CurrentTrackPath = path;
    player.OpenTrack();
    if (player.engineReady())
        player.engine().play();
    st.PlayRequested = true;
    readState();
}

QString Sequencer::CurrentTrackPath() const
{
    return player.state().CurrentTrackPath;
}
void Sequencer::setCurrentTrackPath(const QString &path)
{
    player.state().CurrentTrackPath = path;
}
// Counted in running like the commands, but it only opens; starting play is left to the caller.
void Sequencer::OpenTrack()
{
    const Running busy(running);
    player.OpenTrack();
}
void Sequencer::setEngineState(int state)
{
    player.state().EngineState = state;
}
void Sequencer::setOpenPending(bool on)
{
    player.state().OpenPending = on;
}
void Sequencer::setPlayRequested(bool on)
{
    player.state().PlayRequested = on;
}
void Sequencer::setHistoryTrackOpen(bool on)
{
    player.state().HistoryTrackOpen = on;
}
bool Sequencer::HistoryFolderMode() const
{
    return player.state().HistoryFolderMode;
}
void Sequencer::setHistoryFolderMode(bool on)
{
    player.state().HistoryFolderMode = on;
}

} // namespace player
