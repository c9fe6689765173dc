/*
 * Connects the items of the main menu to the commands of the player, sequencer, transport, file
 * opener and settings, and copies the state of those objects back into check marks and captions.
 * The constructor binds the commands, connects the change signals and then fills in the present
 * state. Each bound command ends in syncChecks(), which reads the marks from the models again, so
 * the models and not the clicks decide what is checked. Items are found by name only; a name that
 * differs from the menu table's is passed over without a message.
 */
#include "ui/MainMenuBinding.h"

#include <QAction>

#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/Startup.h"
#include "player/Transport.h"
#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "songlist/FileOpener.h"
#include "songlist/SongList.h"
#include "ui/MainMenus.h"
#include "ui/SongListWindow.h"

namespace ui
{

using settings::Options;

namespace
{
// The menu items whose check mark is an option.
const struct {
    // The item's name as the menu table spells it.
    const char *item;
    Options::Key key;
} OptionItems[] = {
    {"mSetCash", Options::CashMode},
    {"mSetResume", Options::Resume},
    {"mSetFistPlay", Options::OpenFileFastPlay},
    {"mSetNotPlayCount", Options::NotPlayCount},
    {"mSetFileNot", Options::RandomFileNo},
    {"mSetNotRemusic", Options::EqualMusic},
    {"mViewSmallTaskTray", Options::TaskTray},
    {"mViewNoTitle", Options::NoTitle},
    {"mViewTagGenreNumberView", Options::TagGenreNum},
    {"mViewTitleStop", Options::TitleStop},
    {"mSetRepeatPlay", Options::RepeatPlay},
    {"mSetTrackPlay", Options::TrackPlay},
    {"mSetRandomPlay", Options::RandomPlay},
    {"mSetFadeIn", Options::FadeIn},
    {"mSetFadeOut", Options::FadeOut},
    {"mSetUptoDown", Options::ListMode01},
    {"mSetDowntoUp", Options::ListMode02},
    {"mSetEndMusicFastReturn", Options::ListReturnMode01},
    {"mSetFastMusicEndBack", Options::ListReturnMode02},
};

// The even-loudness modes, one check mark among them.
const struct {
    // The item's name as the menu table spells it.
    const char *item;
    int mode;
} GainItems[] = {
    {"mSetReplayGainOff", settings::Loudness::Off},
    {"mSetReplayGainTrack", settings::Loudness::Track},
    {"mSetReplayGainAlbum", settings::Loudness::Album},
    {"mSetReplayGainAuto", settings::Loudness::Auto},
};

// A caption is shown as written: "&" in a path is a character, not a mnemonic.
QString literal(const QString &caption)
{
    // A copy, because replace() works in place. A folder "R&B" becomes "R&&B", which Qt draws as
    // "R&B"; unchanged, it would be drawn as "RB" with the B underlined.
    QString s = caption;
    return s.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

// The Logic struct is copied, but its members are references: the struct passed in may go after
// the call, the objects behind it may not.
MainMenuBinding::MainMenuBinding(MainMenus &m, SongListWindow &list, const Logic &l, QObject *parent)
    : QObject(parent), menus(m), songList(list), logic(l)
{
    bindOptions();
    bindCommands();
    connect(&logic.settings.options(), &Options::changed, this, &MainMenuBinding::syncChecks);
    connect(&logic.settings.recent(), &settings::RecentMenus::changed, this,
            &MainMenuBinding::showRecentCaptions);

    // The signals connected above report later changes only, so the state that exists already is
    // copied once here.
    syncChecks();
    showRecentCaptions();
}

// Binds one item so that the marks are refreshed after its command. The name is copied into a
// QString before this returns, so callers may pass a pointer into a temporary, as the recent-item
// loops do. The command is copied into the stored lambda and has to be callable as const.
template <typename F> void MainMenuBinding::bind(const char *name, F &&command)
{
    menus.bind(QString::fromLatin1(name), this, [this, command] {
        // The order matters: Qt has already flipped a checkable item when its command runs.
        // Choosing the gain mode that is already set would leave that item unchecked if nothing
        // but a change signal restored it. The models are read after the command returns, so they
        // must still exist then, for the exit command too.
        command();
        syncChecks();
    });
}

void MainMenuBinding::bindOptions()
{
    // The lambdas capture these local references by reference, which binds them to the objects
    // themselves, so they remain usable after this method has returned.
    Options &o = logic.settings.options();
    player::Player &p = logic.player;
    player::Sequencer &seq = logic.sequencer;
    player::Transport &t = p.transport();
    // Options whose menu command is a plain toggle of the option (a check box
    // mirror, where there is one, follows the option).
    bind("mSetCash", [&o] { o.toggle(Options::CashMode); });
    bind("mSetResume", [&o] { o.toggle(Options::Resume); });
    bind("mSetFistPlay", [&o] { o.toggle(Options::OpenFileFastPlay); });
    bind("mSetNotPlayCount", [&o] { o.toggle(Options::NotPlayCount); });
    bind("mViewSmallTaskTray", [&o] { o.toggle(Options::TaskTray); });
    // From here on the click calls a command of the sequencer, player or transport instead of
    // toggling the option itself. The mark still comes from the option, through OptionItems, so an
    // item added here needs a row there as well.
    bind("mSetFileNot", [&seq] { seq.mSetFileNot(); });
    bind("mSetNotRemusic", [&seq] { seq.mSetNotRemusic(); });
    bind("mViewNoTitle", [&p] { p.mViewNoTitle(); });
    bind("mViewTagGenreNumberView", [&p] { p.mViewTagGenreNumberView(); });
    bind("mViewTitleStop", [&p] { p.mViewTitleStop(); });
    bind("mSetRepeatPlay", [&seq] { seq.mSetRepeatPlay(); });
    bind("mSetTrackPlay", [&seq] { seq.mSetTrackPlay(); });
    bind("mSetRandomPlay", [&seq] { seq.mSetRandomPlay(); });
    bind("mSetFadeIn", [&t] { t.mSetFadeIn(); });
    bind("mSetFadeOut", [&t] { t.mSetFadeOut(); });
    bind("mSetUptoDown", [&seq] { seq.mSetUptoDown(); });
    bind("mSetDowntoUp", [&seq] { seq.mSetDowntoUp(); });
    bind("mSetEndMusicFastReturn", [&seq] { seq.mSetEndMusicFastReturn(); });
    bind("mSetFastMusicEndBack", [&seq] { seq.mSetFastMusicEndBack(); });
    settings::Loudness &l = logic.settings.loudness;
    // The mode is captured by value, so each item keeps its own.
    for (const auto &g : GainItems)
        bind(g.item, [&l, mode = g.mode] { l.setMode(mode); });
    // The new value is the opposite of the stored one, not the item's check state, which Qt has
    // flipped by now.
    bind("mSetReplayGainNoClip", [&l] { l.setPreventClipping(!l.preventClipping()); });
    // The loudness settings have a change signal of their own, apart from the options' one, so a
    // change made outside the menu reaches the marks as well.
    connect(&l, &settings::Loudness::changed, this, &MainMenuBinding::syncChecks);
}

void MainMenuBinding::bindCommands()
{
    player::Player &p = logic.player;
    player::Transport &t = p.transport();
    songlist::FileOpener &open = logic.opener;
    bind("mFileOpen", [&open] { open.openFile(); });
    bind("mFileReOpen", [&p] { p.mFileReOpen(); });
    bind("mFileFolderSoundFileOpen", [&open] { open.fillFolderView(); });
    bind("mFileClose", [&p] { p.mFileClose(); });
    bind("mFileSongListOpen", [this] { songList.showModal(); });
    bind("mFileOpenOrignalSoft", [&open] { open.openWithAssociatedProgram(); });
    // The item's name and the command's argument come from the same index, captured by value:
    // mFileHistoryFileNum_0 opens recent file 0, although its default caption begins with 1.
    for (int i = 0; i < settings::RecentMenus::FileItems; ++i)
        bind(QStringLiteral("mFileHistoryFileNum_%1").arg(i).toLatin1().constData(),
             [&open, i] { open.openRecentFile(i); });
    for (int i = 0; i < settings::RecentMenus::FolderItems; ++i)
        bind(QStringLiteral("mFileHistoryFolderNum_%1").arg(i).toLatin1().constData(),
             [&open, i] { open.openRecentFolder(i); });
    bind("mFileApplicationEnd", [this] { logic.startup.exitProgram(); });

    bind("mEditUndoPitch", [&t] { t.mEditUndoPitch(); });
    bind("mEditPlayCountAllCrear", [&p] { p.mEditPlayCountAllCrear(); });
    bind("mEditWaveVolumeMAXValue", [&t] { t.mEditWaveVolumeMAXValue(); });
    bind("mEditLRDVolumeMAXValue", [&t] { t.mEditLRDVolumeMAXValue(); });
    bind("mEditSave", [this] { logic.settings.SaveSettings(); });

    bind("mViewNormalTime", [&p] { p.mViewNormalTime(); });
    bind("mViewUnNormalTime", [&p] { p.mViewUnNormalTime(); });
    bind("mViewMinSecTime", [&p] { p.mViewMinSecTime(); });
    bind("mViewSecTime", [&p] { p.mViewSecTime(); });

    // Three items share one setter and differ only in the number passed; which of them is checked
    // is read from the display record.
    bind("mSetPlaySpeed01", [&t] { t.setPlaySpeed(1); });
    bind("mSetPlaySpeed02", [&t] { t.setPlaySpeed(2); });
    bind("mSetPlaySpeed03", [&t] { t.setPlaySpeed(3); });
    bind("mSetVolumeMute", [&t] { t.mSetVolumeMute(); });
}

// Sets each mark from its model, whether it changed or not, so it can be called at any time and
// repeated without effect. QAction::setChecked() does not emit triggered(), the signal of a user's
// choice. Names without an item are skipped.
void MainMenuBinding::syncChecks()
{
    const Options &o = logic.settings.options();
    for (const auto &oi : OptionItems)
        if (QAction *a = menus.action(QString::fromLatin1(oi.item)))
            a->setChecked(o.isOn(oi.key));
    // These marks come from the player's display record, to which this class connects no signal.
    // They are refreshed when a bound command ends, when an option or loudness signal arrives, or
    // when another object calls this method.
    const player::MainDisplay &d = logic.player.display();
    const struct {
        const char *item;
        player::MainDisplay::Check check;
    } shown[] = {{"mViewNormalTime", player::MainDisplay::NormalTime},
                 {"mViewUnNormalTime", player::MainDisplay::UnNormalTime},
                 {"mViewMinSecTime", player::MainDisplay::MinSecTime},
                 {"mViewSecTime", player::MainDisplay::SecTime},
                 {"mSetPlaySpeed01", player::MainDisplay::PlaySpeed01},
                 {"mSetPlaySpeed02", player::MainDisplay::PlaySpeed02},
                 {"mSetPlaySpeed03", player::MainDisplay::PlaySpeed03},
                 {"mSetVolumeMute", player::MainDisplay::VolumeMute}};
    for (const auto &s : shown)
        if (QAction *a = menus.action(QString::fromLatin1(s.item)))
            a->setChecked(d.isChecked(s.check));
    const settings::Loudness &l = logic.settings.loudness;
    // Each item is compared with the same current mode, so the pass that sets the new mark also
    // clears the old one.
    for (const auto &g : GainItems)
        if (QAction *a = menus.action(QString::fromLatin1(g.item)))
            a->setChecked(l.mode() == g.mode);
    if (QAction *a = menus.action(QStringLiteral("mSetReplayGainNoClip")))
        a->setChecked(l.preventClipping());
}

void MainMenuBinding::showRecentCaptions()
{
    // As they are: a filled item whose key was missing shows its empty caption.
    const settings::RecentMenus &r = logic.settings.recent();
    // Only the text is replaced here, in place of the table's default captions; whether an item is
    // enabled depends on its binding and not on an entry being stored for it.
    for (int i = 0; i < settings::RecentMenus::FileItems; ++i)
        if (QAction *a = menus.action(QStringLiteral("mFileHistoryFileNum_%1").arg(i)))
            a->setText(literal(r.fileCaption(i)));
    for (int i = 0; i < settings::RecentMenus::FolderItems; ++i)
        if (QAction *a = menus.action(QStringLiteral("mFileHistoryFolderNum_%1").arg(i)))
            a->setText(literal(r.folderCaption(i)));
}

} // namespace ui
