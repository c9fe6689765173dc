/*
 * Carries the current track through opening, showing, tag reading and closing, and keeps the
 * engine, the shared state, the display record and the tag editor in step. CurrentTrackPath is the
 * hinge: it must be set before OpenTrack, CloseTrack empties it, and Monitor::tick runs the
 * sequencing only while it is not empty. OpenTrack goes from the engine to the labels, the count,
 * the strip and the tag, and ends in trackOpened; a failed open ends in CloseTrack and trackClosed
 * instead. EngineState and PlayRequested are shared with the monitor, whose ticks go on while a
 * message box is shown, so the open-error and device boxes hold the sequencing through
 * openErrorShowing.
 */
#include "Player.h"

#include "Monitor.h"
#include "TitleScroll.h"
#include "Transport.h"
#include "common/DataFile.h"
#include "common/Engine.h"
#include "common/Format.h"
#include "common/Prompts.h"
#include "settings/Options.h"
#include "tags/TagEditorModel.h"

namespace player
{

using settings::Options;

// The order of the members in the class matters here: the scroll is built on the display record,
// and Monitor's constructor calls titleScroll(), which dereferences scroll. Moving poll ahead of
// scroll in the header would make that a null dereference, whatever order this list has.
Player::Player(const QString &programDir, common::Engine &engine, common::Prompts &prompts,
               settings::Options &options, tags::TagEditorModel &tagEditor, QObject *parent)
    : QObject(parent), dir(programDir), eng(engine), ask(prompts), opts(options), tagModel(tagEditor),
      plays(programDir), scroll(std::make_unique<TitleScroll>(shown)),
      commands(std::make_unique<Transport>(*this)), poll(std::make_unique<Monitor>(*this))
{
    connect(&opts, &Options::changed, this, [this](Options::Key key) { onOptionChanged(key); });
    // The options may already hold values for which no change signal will come, so the five keys
    // with an indicator image are run through the handler once. NothingBufferPlay is left out
    // because it has no image and OpenTrack hands it to the engine before each open.
    for (Options::Key k :
         {Options::RepeatPlay, Options::TrackPlay, Options::RandomPlay, Options::FadeIn, Options::FadeOut})
        onOptionChanged(k);
}

Player::~Player() = default;

bool Player::engineReady() const
{
    return eng.isLoaded();
}

void Player::onOptionChanged(int key)
{
    // The indicator images always show the options they stand for; a fade
    // switch also reaches the engine (also when loaded from the settings).
    switch (key) {
    case Options::RepeatPlay:
        shown.setIndicator(MainDisplay::Image1, opts.isOn(Options::RepeatPlay));
        break;
    case Options::TrackPlay:
        shown.setIndicator(MainDisplay::Image2, opts.isOn(Options::TrackPlay));
        break;
    case Options::RandomPlay:
        shown.setIndicator(MainDisplay::Image3, opts.isOn(Options::RandomPlay));
        // The automatic even-loudness mode takes the album gain in order,
        // the track gain in random play.
        if (engineReady())
            eng.setOrderedPlay(!opts.isOn(Options::RandomPlay));
        break;
    case Options::FadeIn:
        shown.setIndicator(MainDisplay::Image5, opts.isOn(Options::FadeIn));
        if (engineReady())
            eng.setFadeIn(opts.isOn(Options::FadeIn));
        break;
    case Options::FadeOut:
        shown.setIndicator(MainDisplay::Image6, opts.isOn(Options::FadeOut));
        if (engineReady())
            eng.setFadeOut(opts.isOn(Options::FadeOut));
        break;
    case Options::NothingBufferPlay:
        if (engineReady())
            eng.setSkipLeadingSilence(opts.isOn(Options::NothingBufferPlay));
        break;
    default:
        break;
    }
}

void Player::applyLoudness(int mode, int preampTenths, int untaggedTenths, bool preventClipping)
{
    // Values that arrive before the engine is loaded are not kept anywhere here, so the caller has
    // to hand them over again once it is.
    if (engineReady())
        eng.setReplayGain(mode, preampTenths, untaggedTenths, preventClipping);
}

int Player::totalLength() const
{
    // The label is the only store this method reads: a track of 245 seconds stands there as "0245"
    // and comes back as 245, since toInt reads base 10 despite the leading zero. A text that is
    // not a number gives 0.
    return shown.label(5).toInt();
}

// Measures the texts as they stand, so labels 16 and 14 must be set first. With a title 100 wide,
// an artist 60 wide and the gap of 16, the artist starts at 116 and the strip is 176 wide; without
// an artist the strip is 100.
void Player::layoutStrip()
{
    const int title = shown.textWidth(16);
    shown.setArtistLeft(title + MainDisplay::ArtistGap);
    if (shown.label(14).isEmpty())
        shown.setStripWidth(title);
    else
        shown.setStripWidth(title + shown.textWidth(14) + MainDisplay::ArtistGap);
}

void Player::parkStrip()
{
    shown.setStripLeft(MainDisplay::StripHome);
}

void Player::showPlayCount()
{
    if (opts.isOn(Options::NotPlayCount)) {
        shown.setLabel(15, QStringLiteral("001C"));
        return;
    }
    const QString &path = st.CurrentTrackPath;
    if (!PlayCounts::canCount(path) && path != uncountedPath) {
        // Repeat play counts the same track again: one message is enough.
        uncountedPath = path;
        ask.message(
            common::MessageBox{QStringLiteral("再生回数警告"),
                               {QStringLiteral("改行を含む名前のファイルは再生回数を記録できません。"),
                                common::DataFile::shownWithLineBreaks(path)},
                               common::MessageBox::Icon::Warning,
                               common::MessageBox::Buttons::Ok});
    }
    // CountPlay comes before the two save queries below, which tell how its rewrite of the file
    // went. For a path that cannot be counted it returns 1 and leaves the list and the file alone.
    shown.setLabel(15, PlayCounts::countText(plays.CountPlay(path)));
    common::DataFile::reportSave(plays.lastSaveWorked(), countsSaveTold, ask, QStringLiteral("CntFile.dat"),
                                 plays.lastSaveFailure());
}

void Player::mEditPlayCountAllCrear()
{
    plays.mEditPlayCountAllCrear(ask);
}

void Player::showHoldingSequence(const common::MessageBox &box)
{
    // A counter and not a flag: if a second box opens while one is showing, closing either of them
    // does not end the hold for the other.
    ++st.openErrorShowing;
    ask.message(box);
    --st.openErrorShowing;
}

void Player::reportOutputNotice()
{
    if (!eng.getOutputNotice())
        return;
    showHoldingSequence(common::MessageBox{
        QStringLiteral("サウンドデバイス警告"),
        {QStringLiteral("サウンドデバイスが見つかりません。"), QStringLiteral("音を出さずに再生します。")},
        common::MessageBox::Icon::Warning,
        common::MessageBox::Buttons::Ok});
}

// Monitor::tick calls this on each tick that finds EngineState 0, just before the sequencing step,
// so PlayRequested is already off when the play modes look at it.
bool Player::reportDeviceLoss()
{
    if (!engineReady())
        return false;
    // The engine's own sentence stays out of the Japanese box.
    if (!eng.getDeviceLoss())
        return false;
    // Off before the box: the timer ticks on while it is shown.
    st.PlayRequested = false;
    // Parking alone would not last, as a running scroll would move the strip away again at its
    // next step.
    scroll->stop();
    parkStrip();
    showHoldingSequence(common::MessageBox{QStringLiteral("再生エラー"),
                                           {QStringLiteral("サウンドデバイスから音を出せなくなりました。"),
                                            QStringLiteral("再生を停止しました。")},
                                           common::MessageBox::Icon::Warning,
                                           common::MessageBox::Buttons::Ok});
    return true;
}

// Gives no result to the caller. Whether the open worked shows in CurrentTrackPath, which
// CloseTrack has emptied after a failure; mFileReOpen tests it that way.
void Player::OpenTrack()
{
    if (!engineReady())
        return;
    poll->hurry(); // a track: the monitor has work on its next tick
    eng.stop();
    eng.close();
    // The engine keeps its switches across runs of the program in one process;
    // the option decides.
    eng.setSkipLeadingSilence(opts.isOn(Options::NothingBufferPlay));
    const std::optional<TrackInfo> opened = eng.open(st.CurrentTrackPath);
    if (!opened) {
        scroll->stop();
        common::MessageBox box;
        box.title = QStringLiteral("オープンエラー");
        box.lines = {QStringLiteral("指定ファイルが開けませんでした。"),
                     QStringLiteral("拡張子が間違っているか、又は壊れています。")};
        box.icon = common::MessageBox::Icon::Warning;
        // Until CloseTrack below, CurrentTrackPath still names the file that failed, so ticks
        // during the box would still reach the sequencing step; the raised counter marks that
        // time.
        ++st.openErrorShowing;
        ask.message(box);
        --st.openErrorShowing;
        CloseTrack();
        return;
    }
    st.trackInfo = *opened;

    reportOutputNotice();
    int unusedPosition = 0;
    // The position goes into a throwaway variable, so st.PlayPosition is not changed by this
    // query.
    st.EngineState = eng.getState(&unusedPosition);
    // Title and artist stay hidden while their texts, the strip's width and its place change one
    // after another. The title is shown again after parkStrip, the artist only when NoTitle is
    // off.
    shown.setLabelVisible(16, false);
    shown.setLabelVisible(14, false);

    const TrackInfo &info = st.trackInfo;
    shown.setLabel(1, QStringLiteral("00:00"));
    shown.setLabel(3, common::Format::minSec(info.TotalSeconds));
    shown.setLabel(4, common::Format::minSec(info.TotalSeconds));
    // More than a text: totalLength reads the number back from this label, and Monitor::tick
    // subtracts the play position from it for the remaining time.
    shown.setLabel(5, common::Format::zeroPad(info.TotalSeconds, 4));
    shown.setLabel(8, QString::number(info.BitRate) + QStringLiteral("k/s"));
    shown.setLabel(9, common::Format::kiloHertz(info.SamplingRate));
    switch (info.Channels) {
    case 0:
        shown.setLabel(10, QStringLiteral("Channel"));
        break;
    case 1:
        shown.setLabel(10, QStringLiteral("Monaural"));
        break;
    case 2:
        shown.setLabel(10, QStringLiteral("Stereo"));
        break;
    default:
        break; // an unknown count leaves the previous text
    }
    shown.setLabel(12, common::Format::extension(st.CurrentTrackPath));
    shown.setLabel(14, common::Engine::text(info.ArtistName, sizeof info.ArtistName));
    // A length of 0 cannot serve as the bar's scale; the old scale stays.
    if (info.TotalSeconds > 0)
        shown.setSeekScale(info.TotalSeconds);
    const QString title = common::Format::baseName(st.CurrentTrackPath);
    shown.setLabel(16, title);

    showPlayCount();

    layoutStrip();
    parkStrip();
    shown.setLabelVisible(16, true);

    if (opts.isOn(Options::NoTitle)) {
        shown.setCaption(AppTitle);
        shown.setLabel(16, AppTitle);
        shown.setLabelVisible(14, false);
        // layoutStrip measured the real title, but label 16 now holds the program's name and the
        // artist is hidden, so the width is taken again from label 16 alone.
        shown.setStripWidth(shown.textWidth(16));
    } else {
        shown.setCaption(AppTitle + QStringLiteral(" 【") + title + QStringLiteral("】"));
        shown.setLabelVisible(14, true);
    }

    // The genre label follows this file's own tag: a file without a readable
    // tag shows "-----", whatever the boxes held before.
    const std::optional<tags::TagFields> tag = ReadTrackTag(TagBoxes::KeepEdits);
    // ReadTrackTag must have run first, as it sets readGenre. An artist that is empty or a single
    // space counts as no usable tag, and the genre is then not shown even if the tag has one.
    if (tag && !tag->artist.isEmpty() && tag->artist != QLatin1String(" ")) {
        shown.setLabel(19, eng.getGenre(readGenre));
    } else {
        shown.setLabel(19, QStringLiteral("-----"));
    }

    if (opts.isOn(Options::OpenFileFastPlay)) {
        eng.play();
        scroll->restart();
    }
    // Last, so that listeners find the labels, the state and the tag of the new track already in
    // place.
    emit trackOpened();
}

void Player::fillGenreList()
{
    const bool withNumber = opts.isOn(Options::TagGenreNum);
    QStringList entries;
    entries.reserve(256);
    for (int n = 0; n < 256; ++n)
        entries.append(tags::TagEditorModel::genreEntry(n, eng.getGenre(n), withNumber));
    tagModel.setGenreEntries(entries);
}

std::optional<tags::TagFields> Player::ReadTrackTag(TagBoxes boxes)
{
    if (st.CurrentTrackPath.isEmpty() || !engineReady())
        return std::nullopt;
    // What the user typed into the open editor stays until it is registered
    // or left; an open by the monitor or a menu does not overwrite it.
    const bool fillBoxes = boxes == TagBoxes::Fill || !tagModel.hasEdits();
    // The list goes in before the boxes are filled, because readGenre is passed to fill as the
    // number of an entry in it.
    if (fillBoxes)
        fillGenreList();
    const std::optional<TagInfo> read = eng.getFileTagInfoEX(st.CurrentTrackPath.trimmed());
    if (!read) {
        // No readable tag: empty boxes, never the previous file's texts, which
        // a registration would write into this file.
        readGenre = -1;
        if (fillBoxes)
            tagModel.fill(st.CurrentTrackPath, tags::TagFields{}, -1);
        return std::nullopt;
    }
    st.tagInfo = *read;
    const TagInfo &t = st.tagInfo;
    tags::TagFields f;
    f.title = common::Engine::text(t.Title, sizeof t.Title);
    f.artist = common::Engine::text(t.Artist, sizeof t.Artist);
    f.album = common::Engine::text(t.Album, sizeof t.Album);
    f.year = common::Engine::text(t.Year, sizeof t.Year);
    f.track = QString::number(t.TrackNumber);
    f.comment = common::Engine::text(t.Comment, sizeof t.Comment);
    // A track number of -1 is shown as "0"; a number such as 7 stays "7".
    if (f.track.isEmpty() || f.track == QLatin1String(" ") || f.track == QLatin1String("-1"))
        f.track = QStringLiteral("0");
    // The genre list's entry n is genre n; any other number selects nothing.
    readGenre = t.GenreNumber >= 0 && t.GenreNumber <= 255 ? t.GenreNumber : -1;
    if (fillBoxes)
        tagModel.fill(st.CurrentTrackPath, f, readGenre);
    // With KeepEdits and edited boxes, the returned fields and readGenre still describe the file,
    // not what the user typed.
    return f;
}

void Player::mTagEdit()
{
    if (!hasTrack())
        return;
    // The default is Fill, so calling this while the editor is open replaces texts that were typed
    // but not yet registered.
    ReadTrackTag();
    tagModel.requestShow();
}

void Player::mFileClose()
{
    // Without a track no question is asked, but CloseTrack still runs and resets the window. With
    // the question, any answer other than Yes leaves the track open.
    if (hasTrack() && opts.isOn(Options::FileClseMsg)) {
        const common::Answer answer =
            ask.message(common::MessageBox{AppTitle,
                                           {QStringLiteral("サウンドファイルを閉じます,宜しいですか？")},
                                           common::MessageBox::Icon::Question,
                                           common::MessageBox::Buttons::YesNo});
        if (answer != common::Answer::Yes)
            return;
    }
    CloseTrack();
}

void Player::CloseTrack()
{
    // Only the engine calls depend on the engine being loaded; the state and the labels are reset
    // either way.
    if (engineReady()) {
        eng.stop();
        eng.encodeStop();
        eng.close();
    }
    st.PlayRequested = false;
    shown.setCaption(AppTitle);
    // From here hasTrack() is false and Monitor::tick skips the sequencing step, so no play mode
    // can act on the closed track.
    st.CurrentTrackPath.clear();

    shown.setLabel(1, QStringLiteral("00:00"));
    shown.setLabel(3, QStringLiteral("00:00"));
    shown.setLabel(4, QStringLiteral("00:00"));
    // This also makes totalLength() return 0.
    shown.setLabel(5, QStringLiteral("0000"));
    shown.setLabel(8, QStringLiteral("000k/s"));
    shown.setLabel(9, QStringLiteral("00.0kHz"));
    shown.setLabel(10, QStringLiteral("channel"));
    shown.setLabel(12, QStringLiteral("File"));
    shown.setLabel(14, QStringLiteral("Artist"));
    shown.setLabel(15, QStringLiteral("000C"));
    shown.setLabel(16, AppTitle);
    // No track, no genre: the label shows what it shows at start.
    shown.setLabel(19, QStringLiteral("-----"));

    parkStrip();
    const int title = shown.textWidth(16);
    shown.setArtistLeft(title + MainDisplay::ArtistGap);
    // The same widths layoutStrip would give, since label 14 has just been set to a text that is
    // not empty.
    shown.setStripWidth(shown.textWidth(14) + title + MainDisplay::ArtistGap);

    shown.clearSeekBar();
    scroll->stop();
    tagModel.requestHide();
    emit trackClosed();
}

void Player::mFileReOpen()
{
    if (st.CurrentTrackPath.isEmpty() || !engineReady())
        return;
    OpenTrack();
    if (st.CurrentTrackPath.isEmpty())
        return; // the open failed and closed the track
    eng.play();
    st.PlayRequested = true;
    // Without this query the state would still read "stopped" from the open,
    // and the next monitor tick would take the playing track for a finished
    // one (repeat would count it twice, track play would skip it).
    st.EngineState = eng.getState(&st.PlayPosition);
}

void Player::showRemaining(bool remaining)
{
    // Exactly one of labels 1 and 4 is visible. Monitor::tick writes both while playing, so the
    // one that appears is already up to date.
    shown.setLabelVisible(1, !remaining);
    shown.setLabelVisible(4, remaining);
    shown.setChecked(MainDisplay::NormalTime, !remaining);
    shown.setChecked(MainDisplay::UnNormalTime, remaining);
}

void Player::showTotalSeconds(bool seconds)
{
    // Labels 3 and 5 are filled together at open and close, so switching needs no new text. Label
    // 5 keeps its number while hidden, which totalLength relies on.
    shown.setLabelVisible(3, !seconds);
    shown.setLabelVisible(5, seconds);
    shown.setChecked(MainDisplay::MinSecTime, !seconds);
    shown.setChecked(MainDisplay::SecTime, seconds);
}

void Player::mViewNoTitle()
{
    if (!opts.isOn(Options::NoTitle)) {
        opts.setOn(Options::NoTitle, true);
        shown.setLabel(16, AppTitle);
        shown.setCaption(AppTitle);
        shown.setStripWidth(shown.textWidth(16));
        shown.setLabelVisible(14, false);
        return;
    }
    opts.setOn(Options::NoTitle, false);
    if (hasTrack()) {
        // Label 16 held the program's name while the option was on, so the title is made again
        // from the path, and layoutStrip has to follow because it measures the new text.
        shown.setLabel(16, common::Format::baseName(st.CurrentTrackPath));
        layoutStrip();
    } else {
        shown.setLabel(16, AppTitle);
        shown.setStripWidth(shown.textWidth(14) + shown.textWidth(16) + MainDisplay::ArtistGap);
    }
    shown.setLabelVisible(14, true);
    shown.setCaption(AppTitle + QStringLiteral(" 【") + shown.label(16) + QStringLiteral("】"));
}

void Player::mViewTitleStop()
{
    opts.toggle(Options::TitleStop);
    // The flag is set when the stop is switched on, not off. Monitor::tick tests TitleStop first
    // and leaves the flag alone while it is on; once the option is off, a tick starts the scroll
    // and clears the flag.
    if (opts.isOn(Options::TitleStop))
        scroll->TitleRestartPending = true;
    // A quiet monitor waits for the next clock second: at 250 ms past the second that is 751 ms.
    // Without this call the title would react to the switch only then.
    poll->hurry();
}

void Player::mViewTagGenreNumberView()
{
    // Only the option changes here. fillGenreList reads it the next time ReadTrackTag fills the
    // boxes.
    opts.toggle(Options::TagGenreNum);
}

} // namespace player
