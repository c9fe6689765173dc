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
    player.monitor().sequencingStep = [this] { step(); };
    songs.playPath = [this](const QString &path) { playFromList(path); };
    // The add-songs dialog starts in FastDir while AddDirSelect is on.
    songs.addSongsStartFolder = [this] {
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

void Sequencer::readState()
{
    PlayerState &st = player.state();
    if (player.engineReady())
        st.EngineState = player.engine().getState(&st.PlayPosition);
}

void Sequencer::step()
{
    PlayerState &st = player.state();
    const Options &opts = player.options();
    common::Engine &engine = player.engine();
    const bool ready = player.engineReady();

    if (st.OpenPending)
        st.PlayRequested = false;
    if (running > 0 || st.openErrorShowing > 0)
        return; // a command is waiting on a message box
    followEngine();
    handNext();

    if (opts.isOn(Options::RepeatPlay) && st.PlayRequested && st.EngineState == 0) {
        if (ready) {
            engine.stop();
            engine.play();
        }
        forgetHanded(); // the play dropped what was handed
        readState();
        player.showPlayCount();
    }

    if (opts.isOn(Options::TrackPlay) && st.PlayRequested && st.EngineState == 0) {
        // Both flow flags on (only from a stored setting) runs next, then previous.
        if (opts.isOn(Options::ListMode01))
            next();
        if (opts.isOn(Options::ListMode02))
            previous();
        player.parkStrip();
        readState();
    }

    if (opts.isOn(Options::RandomPlay) && st.PlayRequested) {
        if (st.EngineState != 0)
            return;
        randomPlay(true);
        readState();
        player.parkStrip();
    }

    const bool anyMode =
        opts.isOn(Options::RepeatPlay) || opts.isOn(Options::TrackPlay) || opts.isOn(Options::RandomPlay);
    if (st.EngineState == 0 && !anyMode) {
        player.titleScroll().stop();
        player.parkStrip();
    }
}

// The engine went on by itself to a song handed to it: the program does what
// the end of the track and the open would have done, from the file the engine
// has open. Which song that is, the engine tells: a song handed again while
// the one before was already under way follows that one.
void Sequencer::followEngine()
{
    common::Engine &engine = player.engine();
    if (!player.engineReady())
        return;
    if (player.openCount() != handedOpen) {
        // A new open: nothing is handed, and the engine counts from 0. A
        // random pick was for the end of the track played before, even when
        // the same file is opened again.
        handedOpen = player.openCount();
        handedStops = player.stopCount();
        changesSeen = 0;
        keptIndex = -1;
        forgetHanded();
        return;
    }
    const int changes = engine.getTrackChanges();
    if (changes > changesSeen) {
        changesSeen = changes;
        if (const std::optional<Handed> went = heardOfHanded())
            adopt(*went);
        readState();
    }
    if (player.stopCount() != handedStops) {
        // A stop dropped what was handed.
        handedStops = player.stopCount();
        forgetHanded();
    }
}

// Of the songs handed since the last change, the one the engine now plays;
// nothing handed is forgotten.
std::optional<Sequencer::Handed> Sequencer::heardOfHanded()
{
    std::optional<Handed> went;
    if (const std::optional<QString> heard = player.engine().getTrackPath()) {
        for (auto it = candidates.crbegin(); it != candidates.crend() && !went; ++it)
            if (it->song.path == *heard)
                went = *it;
    }
    if (!went && !candidates.isEmpty())
        went = candidates.last();
    forgetHanded();
    return went;
}

void Sequencer::adopt(const Handed &went)
{
    PlayerState &st = player.state();
    const Running busy(running);
    if (const std::optional<TrackInfo> info = player.engine().getTrackInfo())
        st.trackInfo = *info;
    if (went.song.index < 0) {
        // Repeat play: the same track again, counted.
        player.showPlayCount();
        return;
    }
    if (went.song.index < songs.count() && songs.entries()[went.song.index].path == went.song.path)
        songs.SelectEntry(went.song.index);
    st.CurrentTrackPath = went.song.path;
    if (went.drawn) {
        // Random play's pick is used; its end restarts the title scroll.
        if (went.song.index == keptIndex && went.song.path == keptPath)
            keptIndex = -1;
        player.titleScroll().restart();
    }
    player.AdoptTrack();
    player.parkStrip();
}

void Sequencer::forgetHanded()
{
    handed.reset();
    handedValid = false;
    candidates.clear();
}

// Hands the engine the song that would follow, whenever the answer is not the
// one handed last (the list, the view, the selection, the play mode or an
// option changed). With a fade on every song ends as before: nothing is
// handed. atOpen: right after an open, before its play.
void Sequencer::handNext(bool atOpen)
{
    PlayerState &st = player.state();
    if (!player.engineReady() || player.openCount() != handedOpen || player.stopCount() != handedStops)
        return;
    if (st.EngineState == 0 && !atOpen) {
        // Stopped or at its end: the next play hands again.
        forgetHanded();
        return;
    }
    const Options &opts = player.options();
    const std::optional<Upcoming> want =
        opts.isOn(Options::FadeIn) || opts.isOn(Options::FadeOut) ? std::nullopt : upcoming();
    if (handedValid && want == handed)
        return;
    handed = want;
    handedValid = true;
    if (want)
        candidates.append(Handed{*want, !opts.isOn(Options::RepeatPlay) && !opts.isOn(Options::TrackPlay)});
    // A song the engine cannot take (missing, another rate) is opened at the
    // end as before.
    player.engine().setNext(want ? want->path : QString());
}

// The play after an open, with the song that follows handed at once, so that
// even a short song has it before its end. It is handed before the play; but
// where the open has played already (OpenFileFastPlay), this play starts the
// song again, which drops a song handed, so it is handed after.
void Sequencer::playOpened()
{
    if (!player.engineReady())
        return;
    common::Engine &engine = player.engine();
    int unusedPosition = 0;
    const bool playing = engine.getState(&unusedPosition) != 0;
    if (!playing)
        handAtOpen();
    engine.play();
    if (playing)
        handAtOpen();
}

// Right after an open: hands the song that follows (nothing when the open
// failed).
void Sequencer::handAtOpen()
{
    PlayerState &st = player.state();
    if (st.CurrentTrackPath.isEmpty())
        return; // the open failed
    const bool requested = st.PlayRequested;
    st.PlayRequested = true;
    followEngine();
    handNext(true);
    st.PlayRequested = requested;
}

void Sequencer::openAndPlay()
{
    PlayerState &st = player.state();
    st.CurrentTrackPath = songs.selectedPath();
    player.OpenTrack();
    playOpened();
    st.PlayRequested = true;
    readState();
}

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

void Sequencer::next()
{
    if (!commandMayRun())
        return;
    const int n = songs.count();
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
        const bool same = songs.entries()[index].path == st.CurrentTrackPath;
        if (!player.options().isOn(Options::EqualMusic) || n <= 1 || !same || draws >= EqualMusicDraws)
            break;
    }
    return index;
}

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
    if (n == 0 || st.HistoryTrackOpen)
        return std::nullopt;
    if (opts.isOn(Options::TrackPlay)) {
        const bool down = opts.isOn(Options::ListMode01), up = opts.isOn(Options::ListMode02);
        if (down == up)
            return std::nullopt;
        const int selected = songs.selectedIndex();
        int index = -1;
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
    keptIndex = -1;
    while (true) {
        if (index < 0)
            index = drawIndex();
        songs.SelectEntry(index);
        index = -1;
        st.CurrentTrackPath = songs.selectedPath();
        if (!opts.isOn(Options::RandomFileNo))
            break;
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
    playOpened();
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

void Sequencer::playFromList(const QString &path)
{
    const Running busy(running);
    PlayerState &st = player.state();
    st.CurrentTrackPath = path;
    player.OpenTrack();
    playOpened();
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
