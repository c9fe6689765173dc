/*
 * Joins the main window to the player in both directions. The display's changed signal names a
 * part and an index, and apply copies that part into the face, the title or the menu; applyAll
 * copies the whole record at the start and after a minimized spell in which changes were skipped.
 * The other way, connectControls passes clicks and the close request to the transport, sequencer,
 * player and startup objects. followPlace keeps the window's position and the stored one in step.
 */
#include "ui/MainWindowBinding.h"

#include <QAction>

#include "player/Player.h"
#include "player/Sequencer.h"
#include "player/Startup.h"
#include "player/Transport.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"
#include "ui/ClickLabel.h"
#include "ui/MainFace.h"
#include "ui/MainMenus.h"
#include "ui/MainWindow.h"
#include "ui/PictureButton.h"
#include "ui/ScreenFit.h"
#include "ui/SeekBar.h"
#include "ui/SongListWindow.h"
#include "ui/TitleStrip.h"
#include "ui/Twips.h"

namespace ui
{

using player::MainDisplay;
using settings::WindowPlaces;

namespace
{
// The labels of the title strip are laid out by the player from their text
// widths; they take exactly the measured width.
bool isStripLabel(int n)
{
    return n == 14 || n == 16;
}

// Image4 is the volume picture and not an indicator, so the numbers skip it. The default covers
// the remaining indicator; a new one needs its own case, or it would switch Image6.
int imageOf(int indicator)
{
    switch (indicator) {
    case MainDisplay::Image1:
        return 1;
    case MainDisplay::Image2:
        return 2;
    case MainDisplay::Image3:
        return 3;
    case MainDisplay::Image5:
        return 5;
    default:
        return 6;
    }
}

// The default stands for VolumeMute. A further check needs its own case, or it would drive the
// mute item's mark.
const char *checkItem(int check)
{
    switch (check) {
    case MainDisplay::NormalTime:
        return "mViewNormalTime";
    case MainDisplay::UnNormalTime:
        return "mViewUnNormalTime";
    case MainDisplay::MinSecTime:
        return "mViewMinSecTime";
    case MainDisplay::SecTime:
        return "mViewSecTime";
    case MainDisplay::PlaySpeed01:
        return "mSetPlaySpeed01";
    case MainDisplay::PlaySpeed02:
        return "mSetPlaySpeed02";
    case MainDisplay::PlaySpeed03:
        return "mSetPlaySpeed03";
    default:
        return "mSetVolumeMute";
    }
}
} // namespace

MainWindowBinding::MainWindowBinding(MainWindow &w, SongListWindow &list, const Logic &l, QObject *parent)
    : QObject(parent), window(w), songList(list), logic(l)
{
    MainFace &face = window.face();
    MainDisplay &display = logic.player.display();
    // Widths are measured with the label's own font, so they match what is drawn. The range test
    // must come before face.label, whose at() throws outside its array; a number without a label,
    // such as 20, gives 0. This is installed before applyAll, which sizes the strip labels from
    // the display's widths.
    display.setTextWidth([&face](int n, const QString &text) {
        if (n <= 0 || n >= MainDisplay::LabelCount || !face.label(n))
            return 0;
        return face.label(n)->fontMetrics().horizontalAdvance(text);
    });
    connect(&display, &MainDisplay::changed, this, &MainWindowBinding::apply);
    connect(&window, &MainWindow::minimizedChanged, this, [this](bool minimized) {
        // Other window state changes also report "not minimized", so the flag limits the full copy
        // to a return after skipped changes. It is cleared first so that apply can set it again.
        if (!minimized && behind) {
            behind = false;
            applyAll();
        }
    });
    connectControls();
    followPlace();
    applyAll();
}

void MainWindowBinding::applyAll()
{
    for (int n = 1; n < MainDisplay::LabelCount; ++n)
        if (window.face().label(n))
            applyLabel(n);
    // These parts exist once and ignore the index, hence the 0; indicators and checks are walked
    // by index below.
    for (auto part : {MainDisplay::Part::Caption, MainDisplay::Part::Strip, MainDisplay::Part::VolumeImage,
                      MainDisplay::Part::Mute, MainDisplay::Part::SeekBar})
        apply(part, 0);
    for (int i = 0; i < MainDisplay::IndicatorCount; ++i)
        apply(MainDisplay::Part::Indicator, i);
    for (int c = 0; c < MainDisplay::CheckCount; ++c)
        apply(MainDisplay::Part::Check, c);
}

void MainWindowBinding::applyLabel(int n)
{
    const MainDisplay &d = logic.player.display();
    ClickLabel *l = window.face().label(n);
    // The text goes in before the size, because adjustSize measures it. Strip labels keep the
    // height the face gave them and change only in width. The strip is refreshed last, when text,
    // size and visibility are all in place.
    l->setText(d.label(n));
    if (isStripLabel(n))
        l->resize(d.textWidth(n), l->height());
    else
        l->adjustSize();
    l->setVisible(d.isVisible(n));
    if (isStripLabel(n))
        window.face().titleStrip()->refresh();
}

void MainWindowBinding::apply(MainDisplay::Part part, int index)
{
    // A minimized window shows nothing: what changes meanwhile is copied in
    // one go when it comes back, so the clock and the scroll cost nothing.
    if (window.isMinimized()) {
        behind = true;
        return;
    }
    MainFace &face = window.face();
    const MainDisplay::Record &r = logic.player.display().record();
    switch (part) {
    // Both parts end in applyLabel, which copies text and visibility together.
    case MainDisplay::Part::Label:
    case MainDisplay::Part::LabelVisible:
        if (index > 0 && index < MainDisplay::LabelCount && face.label(index))
            applyLabel(index);
        break;
    case MainDisplay::Part::Caption:
        window.setWindowTitle(r.caption);
        break;
    case MainDisplay::Part::Strip: {
        TitleStrip *strip = face.titleStrip();
        // The artist label is moved and the strip refreshed only when the label's place differs;
        // setPlace runs for each Strip change.
        if (face.label(14)->x() != r.artistLeft) {
            face.label(14)->move(r.artistLeft, 0);
            strip->refresh();
        }
        strip->setPlace(r.stripLeft, r.stripWidth);
        break;
    }
    case MainDisplay::Part::VolumeImage:
        face.image(4)->move(0, r.volumeOffset);
        // Image and column both get a tooltip, since the image uncovers part of the column as it
        // slides down and the pointer may rest on either.
        face.image(4)->setToolTip(r.image4ToolTip);
        face.picture(6)->setToolTip(r.picture6ToolTip);
        break;
    case MainDisplay::Part::Mute: {
        ClickLabel *note = face.label(21);
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, QColor(r.muteColor));
        note->setPalette(pal);
        note->setToolTip(r.muteToolTip);
        // The menu's mute mark changes along with the note. The recursion ends after one step, as
        // the Check case does not call apply.
        apply(MainDisplay::Part::Check, MainDisplay::VolumeMute);
        break;
    }
    case MainDisplay::Part::Indicator:
        if (index >= 0 && index < MainDisplay::IndicatorCount)
            face.image(imageOf(index))->setVisible(r.indicator[size_t(index)]);
        break;
    case MainDisplay::Part::SeekBar:
        // A negative seekLine means that there is no line to show: -1 passes false as the first
        // argument, 0 passes true.
        face.seekBar()->setLine(r.seekLine >= 0, r.seekLine, r.seekScale);
        break;
    case MainDisplay::Part::Check:
        if (index >= 0 && index < MainDisplay::CheckCount)
            if (QAction *a = window.menus().action(QString::fromLatin1(checkItem(index))))
                a->setChecked(r.checks[size_t(index)]);
        break;
    }
}

void MainWindowBinding::connectControls()
{
    MainFace &face = window.face();
    player::Player &p = logic.player;
    player::Transport &t = p.transport();
    player::Sequencer &seq = logic.sequencer;
    const auto click = [&face, this](int n, auto &&command) {
        connect(face.command(n), &QAbstractButton::clicked, this, command);
    };
    click(1, [&t] { t.playPause(); });
    click(2, [&t] { t.stop(); });
    click(3, [&seq] { seq.previous(); });
    click(4, [&t] { t.back(); });
    click(5, [&t] { t.pitchDown(); });
    click(6, [&t] { t.pitchUp(); });
    click(7, [&t] { t.forward(); });
    click(8, [&seq] { seq.next(); });
    click(9, [&seq] { seq.random(); });
    click(10, [this] { songList.showModal(); });
    click(11, [&t] { t.muteButton(); });
    click(12, [&t] { t.volumeUp(); });
    click(13, [&t] { t.volumeDown(); });

    connect(face.seekBar(), &SeekBar::pressed, this, [&t](Qt::MouseButton button, double x, double width) {
        t.seekBarPressed(button == Qt::LeftButton, x, width);
    });
    connect(face.label(1), &ClickLabel::clicked, this, [&p] { p.label1Click(); });
    connect(face.label(4), &ClickLabel::clicked, this, [&p] { p.label4Click(); });
    connect(face.label(3), &ClickLabel::clicked, this, [&p] { p.label3Click(); });
    connect(face.label(5), &ClickLabel::clicked, this, [&p] { p.label5Click(); });
    connect(face.image(1), &ClickLabel::doubleClicked, this, [&seq] { seq.image1DblClick(); });
    connect(face.image(2), &ClickLabel::doubleClicked, this, [&seq] { seq.image2DblClick(); });
    connect(face.image(3), &ClickLabel::doubleClicked, this, [&seq] { seq.image3DblClick(); });

    connect(&window, &MainWindow::closeRequested, this, [this] { logic.startup.exitProgram(); });
}

void MainWindowBinding::followPlace()
{
    // The stored place is the window's frame position in twips; the window
    // follows the stored place and reports its own moves back.
    WindowPlaces &places = logic.settings.places();
    // This reacts to changes only, so a place stored before the binding was made does not move the
    // window until placeChanged is emitted.
    connect(&places, &WindowPlaces::placeChanged, this, [this, &places](WindowPlaces::Window w) {
        if (w != WindowPlaces::Main)
            return;
        const QPoint stored(int(places.left(w) / Twips::PerPixel), int(places.top(w) / Twips::PerPixel));
        // A place off every screen would hide the window; it moves onto one
        // (and the move is stored back like any other).
        const QPoint target = ScreenFit::fitted(stored, window.frameGeometry().size());
        // The test keeps the two connections from chasing each other: a move is reported by moved
        // and stored by setPlace, and if that comes back as placeChanged, the window already
        // stands at the target and nothing more happens.
        if (window.pos() != target)
            window.move(target);
    });
    connect(&window, &MainWindow::moved, this, [&places](QPoint at) {
        places.setPlace(WindowPlaces::Main, {Twips::fromPixels(at.x()), Twips::fromPixels(at.y())});
    });
}

} // namespace ui
