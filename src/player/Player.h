#pragma once
// The current track and the program's shared state: OpenTrack, CloseTrack and
// ReadTrackTag, the main window's display record, the play counts, the title
// scroll, the transport commands and the monitor. Everything runs on the UI
// thread; the engine is reached only through common::Engine.
//
// Other folders use it as follows: set state().CurrentTrackPath, then
// OpenTrack(); transport().stop() is the stop command; showPlayCount() is the
// count step of an open or a repeat; parkStrip() puts the title strip back at
// 4; titleScroll().restart() restarts the scroll; monitor().sequencingStep is
// the play-mode sequencing.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "player/MainDisplay.h"
#include "player/Monitor.h"
#include "player/PlayCounts.h"
#include "player/PlayerState.h"
#include "player/TitleScroll.h"
#include "player/Transport.h"
#include "tags/TagEditorModel.h"

namespace common
{
class Engine;
class Prompts;
struct MessageBox;
} // namespace common
namespace settings
{
class Options;
}
namespace tags
{
class TagEditorModel;
} // namespace tags

namespace player
{

class Player : public QObject
{
    Q_OBJECT
  public:
    static inline const QString AppTitle = QStringLiteral("Lirandel");

    // engine, prompts, options and tagEditor must outlive the player. The
    // engine may still be unloaded: start-up loads it and ends the program when
    // it cannot; until then no command reaches it.
    Player(const QString &programDir, common::Engine &engine, common::Prompts &prompts,
           settings::Options &options, tags::TagEditorModel &tagEditor, QObject *parent = nullptr);
    ~Player() override;

    QString programDir() const { return dir; }
    common::Engine &engine() { return eng; }
    common::Prompts &prompts() { return ask; }
    settings::Options &options() { return opts; }
    tags::TagEditorModel &tagEditor() { return tagModel; }

    PlayerState &state() { return st; }
    const PlayerState &state() const { return st; }
    MainDisplay &display() { return shown; }
    const MainDisplay &display() const { return shown; }
    PlayCounts &counts() { return plays; }
    TitleScroll &titleScroll() { return *scroll; }
    Transport &transport() { return *commands; }
    Monitor &monitor() { return *poll; }

    // The engine is loaded and initialised (start-up's check passed).
    bool engineReady() const;
    // Hands the even-loudness settings to the engine (once it is ready).
    void applyLoudness(int mode, int preampTenths, int untaggedTenths, bool preventClipping);
    bool hasTrack() const { return !st.CurrentTrackPath.isEmpty(); }

    // Opens CurrentTrackPath: stops and closes the engine's file, opens it, fills
    // the labels, counts the play, lays out the title strip, reads the tag and,
    // with OpenFileFastPlay on, plays and restarts the scroll. Does not set
    // PlayRequested. A failed open shows "オープンエラー" and closes the track.
    void OpenTrack();
    // The engine has gone on by itself, with no gap, to CurrentTrackPath,
    // whose record is st.trackInfo: what OpenTrack does after its open (labels,
    // count, title strip, tag editor, trackOpened), without opening the file
    // again or playing it (it plays already).
    void AdoptTrack();
    // Successful opens and stop commands so far: the engine drops a song
    // handed ahead at each.
    int openCount() const { return opens; }
    int stopCount() const { return stops; }
    void countStop() { ++stops; }
    // Stops and closes the track and puts the window back into its empty look.
    void CloseTrack();
    // Fills the tag editor from the current track's tag (nothing without a
    // track): the genre list, then the boxes; a tag that cannot be read leaves
    // the boxes empty. KeepEdits (OpenTrack): boxes the user has edited in the
    // open editor keep their texts. Gives the tag read, nullopt when none.
    enum class TagBoxes { Fill, KeepEdits };
    std::optional<tags::TagFields> ReadTrackTag(TagBoxes boxes = TagBoxes::Fill);
    // After the engine's play has stopped: when the sound device went away,
    // the play sequence stops (PlayRequested off, so the
    // play modes do not run through the list on a device that plays nothing)
    // and the playback error is shown. True when the device went away.
    bool reportDeviceLoss();

    // mTagEdit (Ctrl+T): with a track open, ReadTrackTag and show the editor.
    void mTagEdit();

    // mFileClose: CloseTrack, after a Yes/No question while FileClseMsg is on.
    // mFileReOpen (Ctrl+R): open again, play, PlayRequested.
    void mFileClose();
    void mFileReOpen();

    // The count step: "001C" while counting is off, else CountPlay of the
    // current track and its count on Label15. A path CntFile.dat cannot hold
    // (a line break) shows "001C" and is named in a message, once in a row.
    void showPlayCount();
    // mEditPlayCountAllCrear: asks, then empties the counts (the label stays).
    void mEditPlayCountAllCrear();

    // The total length: the number on the total-seconds label (Label5).
    int totalLength() const;
    // The strip layout rule: artist left := title width + 16; strip width :=
    // title width when the artist text is empty, else both widths + 16.
    void layoutStrip();
    // The strip back at its resting place (left edge 4).
    void parkStrip();

    // Time switches: clicking a visible label or choosing a menu item.
    void label1Click() { showRemaining(true); }
    void label4Click() { showRemaining(false); }
    void label3Click() { showTotalSeconds(true); }
    void label5Click() { showTotalSeconds(false); }
    void mViewNormalTime() { showRemaining(false); }
    void mViewUnNormalTime() { showRemaining(true); }
    void mViewMinSecTime() { showTotalSeconds(false); }
    void mViewSecTime() { showTotalSeconds(true); }

    // Title options of the View menu.
    void mViewNoTitle();
    void mViewTitleStop();
    void mViewTagGenreNumberView();

  signals:
    void trackOpened();
    void trackClosed();

  private:
    void showOpenedTrack();
    int opens = 0;
    int stops = 0;
    void showRemaining(bool remaining);
    // After an open: the engine found no sound device and plays without sound
    // (it says so once, until a device has played again).
    void reportOutputNotice();
    // A box shown while the sequencing waits for it.
    void showHoldingSequence(const common::MessageBox &box);
    void showTotalSeconds(bool seconds);
    void fillGenreList();
    void onOptionChanged(int key);

    QString dir;
    common::Engine &eng;
    common::Prompts &ask;
    settings::Options &opts;
    tags::TagEditorModel &tagModel;
    PlayerState st;
    MainDisplay shown;
    PlayCounts plays;
    QString uncountedPath;       // the last path told it cannot be counted
    bool countsSaveTold = false; // CntFile.dat could not be written, and the user was told
    std::unique_ptr<TitleScroll> scroll;
    std::unique_ptr<Transport> commands;
    std::unique_ptr<Monitor> poll;
    int readGenre = -1; // the genre number of the last tag read, -1 when none
};

} // namespace player
