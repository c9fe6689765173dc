// The windows bound to the real logic: each control reaches its command, and
// the display records appear in the controls. The behaviour itself is the
// logic's and is tested there; these tests only show the wiring.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QtGui/private/qhighdpiscaling_p.h>

#include "WindowsFixture.h"
#include "player/Monitor.h"
#include "player/TitleScroll.h"
#include "settings/Settings.h"
#include "ui/ClickLabel.h"
#include "ui/DropList.h"
#include "ui/MainFace.h"
#include "ui/MainMenus.h"
#include "ui/SeekBar.h"
#include "ui/SubWindow.h"
#include "ui/SubWindowBinding.h"
#include "ui/TitleStrip.h"
#include <map>

namespace
{

using settings::Options;
using uitest::Windows;

class Binding : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(w.start(), player::Startup::Result::Running)
            << w.prompts.titles().join(QLatin1Char(',')).toStdString();
        // Paced output, so a track keeps playing while the test clicks.
        w.engine.setOutput("null");
        tone = w.folder.file(QStringLiteral("Tone.wav"));
        ASSERT_TRUE(uitest::writeToneWav(tone, 30));
    }
    void click(const char *name)
    {
        auto *c = w.control(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        QTest::mouseClick(c, Qt::LeftButton);
    }
    QAction *item(const char *name) const { return w.form1.menus().action(QString::fromLatin1(name)); }
    ui::ClickLabel *label(int n) const { return w.form1.face().label(n); }

    Windows w;
    QString tone;
};

TEST_F(Binding, PlayButtonPlaysThenPauses)
{
    w.options.setOn(Options::OpenFileFastPlay, false);
    w.open(tone);
    ASSERT_EQ(w.player.state().EngineState, 0);
    click("Command1");
    EXPECT_EQ(w.player.state().EngineState, 1);
    click("Command1");
    EXPECT_EQ(w.player.state().EngineState, 2);
    click("Command2");
    EXPECT_EQ(w.player.state().EngineState, 0);
}

TEST_F(Binding, EveryLabelShowsTheDisplayRecord)
{
    w.open(tone);
    w.player.monitor().tick();
    const player::MainDisplay &d = w.player.display();
    for (int n = 1; n < player::MainDisplay::LabelCount; ++n) {
        if (n == 20)
            continue; // the layout has no Label20
        SCOPED_TRACE(n);
        EXPECT_EQ(label(n)->text(), d.label(n));
        EXPECT_EQ(!label(n)->isHidden(), d.isVisible(n));
    }
    EXPECT_EQ(label(12)->text(), QStringLiteral("wav"));
    EXPECT_EQ(w.form1.windowTitle(), d.record().caption);
    EXPECT_TRUE(w.form1.windowTitle().contains(QStringLiteral("Tone")));
    // A later change reaches its label at once.
    w.player.display().setLabel(8, QStringLiteral("320kbps"));
    EXPECT_EQ(label(8)->text(), QStringLiteral("320kbps"));
    // A title that looks like markup is shown as written.
    w.player.display().setLabel(16, QStringLiteral("<b>Bold</b>"));
    EXPECT_EQ(label(16)->text(), QStringLiteral("<b>Bold</b>"));
    EXPECT_EQ(label(16)->textFormat(), Qt::PlainText);
    // The strip follows its record.
    ui::TitleStrip *strip = w.form1.face().titleStrip();
    EXPECT_EQ(strip->stripLeft(), d.record().stripLeft);
    EXPECT_EQ(strip->stripWidth(), d.record().stripWidth);
    EXPECT_EQ(label(14)->x(), d.record().artistLeft);
}

// The strip's image holds exactly what the two labels would draw on a black
// strip: the same text in the same font and colour at the same place.
TEST_F(Binding, TitleStripShowsTheLabelsPixelForPixel)
{
    w.open(tone);
    player::MainDisplay &d = w.player.display();
    d.setLabel(14, QStringLiteral("An Artist & Co"));
    d.setArtistLeft(d.textWidth(16) + player::MainDisplay::ArtistGap);
    d.setStripWidth(d.textWidth(14) + d.textWidth(16) + player::MainDisplay::ArtistGap);
    ui::TitleStrip *strip = w.form1.face().titleStrip();
    const QImage &image = strip->image();
    ASSERT_EQ(image.width(), w.player.display().record().stripWidth);
    ASSERT_GT(image.width(), label(16)->width());
    for (int n : {16, 14}) {
        SCOPED_TRACE(n);
        ui::ClickLabel *shown = label(n);
        QWidget back;
        back.setAutoFillBackground(true);
        QPalette bp = back.palette();
        bp.setColor(QPalette::Window, Qt::black);
        back.setPalette(bp);
        back.resize(shown->size());
        ui::ClickLabel plain(shown->text(), &back);
        plain.setTextFormat(Qt::PlainText);
        plain.setFont(shown->font());
        plain.setPalette(shown->palette());
        plain.setAlignment(shown->alignment());
        plain.setGeometry(0, 0, shown->width(), shown->height());
        const QImage expected = back.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage got = image.copy(shown->geometry()).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), expected.size());
        int lit = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                ASSERT_EQ(got.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
                lit += qGray(got.pixel(x, y)) > 60;
            }
        EXPECT_GT(lit, 10); // the text is there, not a black box
    }
}

// A scroll step repaints the strip's band and nothing else of the window; a
// minimized window repaints nothing.
TEST_F(Binding, ScrollStepRepaintsOnlyTheStrip)
{
    struct PaintCounter : QObject {
        std::map<QString, int> paints;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints[o->objectName()];
            return false;
        }
    } counter;
    w.form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
    w.open(tone);
    QApplication::processEvents();
    for (QWidget *c : w.form1.findChildren<QWidget *>())
        c->installEventFilter(&counter);
    w.form1.installEventFilter(&counter);
    player::TitleScroll &scroll = w.player.titleScroll();
    for (int i = 0; i < 5; ++i) {
        scroll.ScrollTitleProc();
        QApplication::processEvents();
    }
    EXPECT_GE(counter.paints[QStringLiteral("Picture7")], 1);
    for (const auto &[name, n] : counter.paints)
        if (name != QStringLiteral("Picture7"))
            ADD_FAILURE() << name.toStdString() << " painted " << n << " times";

    counter.paints.clear();
    w.form1.showMinimized();
    QApplication::processEvents();
    counter.paints.clear();
    for (int i = 0; i < 5; ++i) {
        scroll.ScrollTitleProc();
        w.player.display().setLabel(7, QStringLiteral("12:34:%1").arg(i, 2, 10, QLatin1Char('0')));
        QApplication::processEvents();
    }
    EXPECT_TRUE(counter.paints.empty()) << counter.paints.begin()->first.toStdString();
    // Restored, it shows what changed meanwhile.
    w.form1.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(w.form1.face().titleStrip()->stripLeft(), w.player.display().record().stripLeft);
    EXPECT_EQ(label(7)->text(), QStringLiteral("12:34:04"));
}

// The screen's scale changes while the title scrolls (an output set to 200 %,
// the window moved to a screen of another scale): the next step draws the
// strip again at the new ratio, its text at full resolution, the same as a
// strip drawn there; and back.
TEST_F(Binding, TheStripFollowsAScaleChangeAtItsNextStep)
{
    w.form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
    w.open(tone);
    ui::TitleStrip *strip = w.form1.face().titleStrip();
    QScreen *screen = w.form1.screen();
    struct Scale {
        QScreen *screen;
        ~Scale() { QHighDpiScaling::setScreenFactor(screen, 1); }
    } restore{screen};
    player::TitleScroll &scroll = w.player.titleScroll();
    for (const qreal ratio : {2.0, 1.0}) {
        SCOPED_TRACE(ratio);
        QHighDpiScaling::setScreenFactor(screen, ratio);
        QApplication::processEvents();
        ASSERT_EQ(strip->devicePixelRatioF(), ratio);
        scroll.ScrollTitleProc();
        const QImage stepped = strip->image();
        EXPECT_EQ(stepped.devicePixelRatio(), ratio);
        ASSERT_EQ(stepped.size(), QSize(strip->stripWidth(), strip->height()) * ratio);
        strip->refresh();
        EXPECT_EQ(stepped, strip->image()) << "the picture a strip drawn at this ratio has";
        int lit = 0;
        for (int x = 0; x < stepped.width(); ++x)
            lit += qGray(stepped.pixel(x, stepped.height() / 2)) > 60;
        EXPECT_GT(lit, 5); // the text, not a black band
    }
}

TEST_F(Binding, ClickingTheElapsedTimeShowsTheRemainingTime)
{
    QTest::mouseClick(label(1), Qt::LeftButton);
    EXPECT_TRUE(label(1)->isHidden());
    EXPECT_FALSE(label(4)->isHidden());
    EXPECT_TRUE(item("mViewUnNormalTime")->isChecked());
    EXPECT_FALSE(item("mViewNormalTime")->isChecked());
    item("mViewNormalTime")->trigger();
    EXPECT_FALSE(label(1)->isHidden());
    EXPECT_TRUE(label(4)->isHidden());
    EXPECT_TRUE(item("mViewNormalTime")->isChecked());
    EXPECT_FALSE(item("mViewUnNormalTime")->isChecked());
}

TEST_F(Binding, VolumeButtonsMoveThePictureAndMuteColoursTheNote)
{
    ui::ClickLabel *image4 = w.form1.face().image(4);
    click("Command13");
    EXPECT_EQ(w.player.state().LRDVolumeValue, 95);
    EXPECT_EQ(image4->y(), 6);
    EXPECT_EQ(image4->toolTip(), QStringLiteral("95"));
    EXPECT_EQ(w.form1.face().picture(6)->toolTip(), QStringLiteral("95"));
    click("Command12");
    EXPECT_EQ(image4->y(), 0);

    click("Command11");
    EXPECT_EQ(label(21)->palette().color(QPalette::WindowText), QColor(255, 0, 255));
    EXPECT_EQ(label(21)->toolTip(), QStringLiteral("ミュートON"));
    EXPECT_TRUE(item("mSetVolumeMute")->isChecked());
    item("mSetVolumeMute")->trigger();
    EXPECT_EQ(label(21)->palette().color(QPalette::WindowText), QColor(0, 255, 255));
    EXPECT_FALSE(item("mSetVolumeMute")->isChecked());
}

TEST_F(Binding, PitchButtonsReachThePitch)
{
    click("Command5");
    EXPECT_EQ(w.player.state().PitchValue, 80);
    click("Command6");
    click("Command6");
    EXPECT_EQ(w.player.state().PitchValue, 120);
    w.player.monitor().tick();
    EXPECT_EQ(label(18)->text(), QStringLiteral("120%"));
}

// A monitor waiting for the clock's next second (nothing playing) ticks soon
// after the user's input, so what a button changed shows at once.
TEST_F(Binding, AButtonsChangeShowsAtOnceWhileTheMonitorWaitsForTheClock)
{
    w.form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
    player::Monitor &monitor = w.player.monitor();
    monitor.start();
    // The monitor settles on a wait for the clock's next second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.nextTickIn() > player::Monitor::IntervalMs; }, 10000));
    ASSERT_TRUE(monitor.quiet());
    click("Command6");
    // The next tick is the monitor's ordinary one, not the second's (unless it
    // has come already).
    if (label(18)->text() != QStringLiteral("120%")) {
        EXPECT_EQ(monitor.nextTickIn(), player::Monitor::IntervalMs);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(18)->text() == QStringLiteral("120%"); }, 10000));
}

TEST_F(Binding, MenuItemsReachTheirCommandsAndShowTheModel)
{
    item("mSetTrackPlay")->trigger();
    EXPECT_TRUE(w.options.isOn(Options::TrackPlay));
    EXPECT_FALSE(w.options.isOn(Options::RepeatPlay));
    EXPECT_TRUE(item("mSetTrackPlay")->isChecked());
    EXPECT_FALSE(item("mSetRepeatPlay")->isChecked());
    EXPECT_FALSE(w.form1.face().image(2)->isHidden());
    EXPECT_TRUE(w.form1.face().image(1)->isHidden());

    // Choosing the mode that is on turns it off; Qt's own toggle is overruled.
    item("mSetTrackPlay")->trigger();
    EXPECT_FALSE(item("mSetTrackPlay")->isChecked());
    EXPECT_TRUE(w.form1.face().image(2)->isHidden());

    item("mSetPlaySpeed02")->trigger();
    EXPECT_EQ(label(17)->text(), QStringLiteral("2倍速"));
    EXPECT_TRUE(item("mSetPlaySpeed02")->isChecked());
    EXPECT_FALSE(item("mSetPlaySpeed01")->isChecked());

    item("mSetCash")->trigger();
    EXPECT_TRUE(w.options.isOn(Options::CashMode));
    w.options.setOn(Options::CashMode, false); // the dialog's box, say
    EXPECT_FALSE(item("mSetCash")->isChecked());
    // Resume has its item beside the cache option, and no box of its own.
    for (bool on : {true, false}) {
        item("mSetResume")->trigger();
        EXPECT_EQ(w.options.isOn(Options::Resume), on);
        EXPECT_EQ(item("mSetResume")->isChecked(), on);
    }

    item("mSetFadeIn")->trigger();
    EXPECT_FALSE(w.form1.face().image(5)->isHidden());
}

TEST_F(Binding, EvenLoudnessItemsChooseOneModeAndReachTheEngine)
{
    settings::Loudness &l = w.settings.loudness;
    const char *const Modes[] = {"mSetReplayGainOff", "mSetReplayGainTrack", "mSetReplayGainAlbum",
                                 "mSetReplayGainAuto"};
    EXPECT_TRUE(item("mSetReplayGainOff")->isChecked()) << "off until chosen";
    for (int mode : {2, 3, 1, 0}) {
        item(Modes[mode])->trigger();
        EXPECT_EQ(l.mode(), mode);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(item(Modes[other])->isChecked(), other == mode) << Modes[other];
    }
    // Triggering the mode that is on keeps it on (one of them always is).
    item("mSetReplayGainOff")->trigger();
    EXPECT_TRUE(item("mSetReplayGainOff")->isChecked());
    item("mSetReplayGainNoClip")->trigger();
    EXPECT_FALSE(l.preventClipping());
    EXPECT_FALSE(item("mSetReplayGainNoClip")->isChecked());
    // A change made elsewhere (the Properties dialog) shows in the menu.
    l.setMode(settings::Loudness::Track);
    EXPECT_TRUE(item("mSetReplayGainTrack")->isChecked());

    // The engine gives the open, untagged song the untagged gain.
    w.player.state().CurrentTrackPath = tone;
    w.player.OpenTrack();
    l.setUntaggedTenths(-60);
    EXPECT_EQ(w.engine.getReplayGain(), -600);
    item("mSetReplayGainOff")->trigger();
    EXPECT_EQ(w.engine.getReplayGain(), 0);
}

TEST_F(Binding, EveryItemIsEnabledByItsCommand)
{
    for (const char *on : {"mFileOpen", "mFileReOpen", "mFileClose", "mFileApplicationEnd", "mEditSave",
                           "mSetRepeatPlay", "mViewNoTitle", "mFileHistoryFileNum_0", "mTagEdit", "mProperty",
                           "mEditMusicHystoryDelete", "mEditAlbumHystoryDelete", "mHelpVersion", "mHelpFile"})
        EXPECT_TRUE(item(on)->isEnabled()) << on;
    // Every item of the main window now has its command.
    QStringList disabled;
    for (const QString &name : w.form1.menus().names())
        if (!item(name.toLatin1().constData())->isEnabled())
            disabled << name;
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Binding, RecentMenusShowTheirCaptionsAsWritten)
{
    EXPECT_EQ(item("mFileHistoryFileNum_2")->text(), QStringLiteral("3 - NothingPath"));
    w.recent.setFileCaption(0, QStringLiteral("/music/Rock & Roll.mp3"));
    // "&" is a character of the path, not a mnemonic.
    EXPECT_EQ(item("mFileHistoryFileNum_0")->text(), QStringLiteral("/music/Rock && Roll.mp3"));
    // A filled item whose key was missing has the empty caption, and shows it.
    w.recent.setFileCaption(1, QString());
    EXPECT_EQ(item("mFileHistoryFileNum_1")->text(), QString());
}

TEST_F(Binding, SeekBarPressSeeksWhilePlaying)
{
    w.options.setOn(Options::OpenFileFastPlay, false);
    w.open(tone);
    click("Command1");
    ASSERT_EQ(w.player.state().EngineState, 1);
    ui::SeekBar *bar = w.form1.face().seekBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    // The engine moves on its own thread; the monitor sees the new place soon.
    for (int i = 0; i < 100 && w.player.state().PlayPosition < 14; ++i) {
        QTest::qWait(20);
        w.player.monitor().tick();
    }
    EXPECT_GE(w.player.state().PlayPosition, 14);
    EXPECT_LE(w.player.state().PlayPosition, 16);
    EXPECT_TRUE(bar->lineShown());
    EXPECT_NEAR(bar->lineX(), bar->width() / 2, 9);
}

TEST_F(Binding, SongListButtonShowsTheSongListModally)
{
    click("Command10");
    EXPECT_TRUE(w.form2.isVisible());
    EXPECT_EQ(w.form2.windowModality(), Qt::ApplicationModal);
    QTest::mouseClick(w.form2.findChild<QPushButton *>(QStringLiteral("Command9")), Qt::LeftButton);
    EXPECT_FALSE(w.form2.isVisible());
}

TEST_F(Binding, DroppingTwoFilesOnTheListAddsThem)
{
    const QString a = w.folder.file(QStringLiteral("First Song.mp3"));
    const QString b = w.folder.file(QStringLiteral("Second.wav"));
    ASSERT_TRUE(uitest::writeToneWav(a, 1));
    ASSERT_TRUE(uitest::writeToneWav(b, 1));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    ASSERT_TRUE(mime.hasFormat(QStringLiteral("text/uri-list")));
    w.form2.showModal(); // files are dropped on the window the user sees
    ui::DropList *list = w.form2.list1();
    const QPoint at = list->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);

    ASSERT_EQ(w.songs.count(), 2);
    EXPECT_EQ(w.songs.paths(), QStringList({a, b}));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("First Song"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Second"));
}

TEST_F(Binding, ChangesMadeWhileTheSongListIsHiddenShowWhenItOpens)
{
    // The main window's automatic addition and sequencing change the list
    // while its window is hidden; the window fills its list when shown.
    w.songs.dropFiles({tone});
    w.songs.dropFiles({tone});
    w.songs.SelectEntry(1);
    ASSERT_FALSE(w.form2.isVisible());
    w.form2.showModal();
    ui::DropList *list = w.form2.list1();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 1);
    w.songs.mainScreen();
    w.prompts.answers.enqueue(common::Answer::Yes); // the clear asks first
    w.songs.clearAll();
    w.form2.showModal();
    EXPECT_EQ(list->count(), 0);
}

TEST_F(Binding, DoubleClickOnThePathStripOpensTheFolderOnce)
{
    w.songs.dropFiles({tone});
    w.songs.SelectEntry(0);
    w.form2.showModal();
    auto *label2 = w.form2.findChild<ui::ClickLabel *>(QStringLiteral("Label2"));
    auto *strip = w.form2.findChild<ui::ClickLabel *>(QStringLiteral("Picture1"));
    ASSERT_NE(label2, nullptr);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(label2->text(), tone);
    // On the path itself: the label lies inside the strip; one folder opens.
    QTest::mouseDClick(label2, Qt::LeftButton, {}, QPoint(5, label2->height() / 2));
    EXPECT_EQ(w.shell.opened.join(QLatin1Char('|')).toStdString(), w.folder.path().toStdString());
    // On the strip beside the path.
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 3, strip->height() / 2));
    EXPECT_EQ(w.shell.opened.size(), 2);
}

TEST_F(Binding, EnterInTheSearchBoxSearchesWhatWasTyped)
{
    w.songs.dropFiles({tone});
    w.songs.titleSearch().search(QStringLiteral("Tonearm"), songlist::TitleSearch::Match::Prefix);
    ASSERT_EQ(w.songs.titleSearch().history(), QStringList({QStringLiteral("Tonearm")}));
    w.form2.showModal();
    QApplication::setActiveWindow(&w.form2);
    auto *combo2 = w.form2.findChild<QComboBox *>(QStringLiteral("Combo2"));
    ASSERT_NE(combo2, nullptr);
    auto *command10 = w.form2.findChild<QPushButton *>(QStringLiteral("Command10"));
    ASSERT_NE(command10, nullptr);
    EXPECT_FALSE(command10->isDefault());
    combo2->lineEdit()->setFocus();
    ASSERT_TRUE(combo2->lineEdit()->hasFocus());
    EXPECT_TRUE(command10->isDefault()) << "the search box's focus makes 曲名検索 the default button";
    // The typed text is searched: the history does not complete it into
    // another item behind the user's back.
    QTest::keyClicks(combo2->lineEdit(), QStringLiteral("to"));
    EXPECT_EQ(combo2->currentText().toStdString(), "to");
    QTest::keyClick(combo2->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.songs.selectedIndex(), 0);
    EXPECT_EQ(w.songs.titleSearch().history().value(0).toStdString(), "to");
    // Away from the search box, Enter searches nothing.
    auto *list = w.form2.list1();
    list->setFocus();
    EXPECT_FALSE(command10->isDefault());
    w.songs.SelectEntry(-1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(w.songs.selectedIndex(), -1);
    EXPECT_EQ(w.songs.titleSearch().history().size(), 2);
}

TEST_F(Binding, SubWindowCloseBoxHidesAndClearsItsFlag)
{
    ui::SubWindow form6(QStringLiteral("Form6"), QStringLiteral("バージョン情報"), 3510, 1830);
    ui::SubWindowBinding bind(form6, w.places, settings::WindowPlaces::Version);
    bind.open();
    EXPECT_EQ(w.places.VersionOpen(), 1);
    EXPECT_TRUE(form6.isVisible());
    EXPECT_FALSE(form6.close()); // refused: hidden instead
    EXPECT_FALSE(form6.isVisible());
    EXPECT_EQ(w.places.VersionOpen(), 0);
    EXPECT_EQ(form6.size(), QSize(234, 122));
}

TEST_F(Binding, ClosingTheMainWindowRunsTheExitRoutine)
{
    QSignalSpy quit(&w.startup, &player::Startup::quitRequested);
    EXPECT_FALSE(w.form1.close());
    EXPECT_TRUE(w.startup.exited());
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(Binding, StoredPlaceMovesTheWindow)
{
    w.places.setPlace(settings::WindowPlaces::Main, {1500, 3000});
    EXPECT_EQ(w.form1.pos(), QPoint(100, 200));
}

} // namespace

namespace
{

// The pictures are drawn from the resources: the seek bar's colour, a lit
// volume segment, a button face. With LIRANDEL_SHOTS set the grabs are kept
// there to be looked at.
TEST_F(Binding, WindowsDrawTheirPictures)
{
    w.open(tone);
    w.songs.dropFiles({tone});
    w.form2.showModal();
    const QImage face = w.form1.face().grab().toImage();
    ASSERT_EQ(face.size(), QSize(426, 180));
    EXPECT_EQ(QColor(face.pixel(20, 8 + 40)), QColor(192, 255, 255)) << "seek bar";
    const QColor segment(face.pixel(384 + 16, 8 + 3));
    EXPECT_GT(segment.blue(), 150) << "volume column";
    EXPECT_LT(segment.red(), 150) << "volume column";
    const QColor button(face.pixel(56 + 4, 64 + 16));
    EXPECT_LT(button.lightness(), 140) << "button face";
    EXPECT_GT(button.lightness(), 20) << "button face";
    const QImage list = w.form2.grab().toImage();
    EXPECT_EQ(list.size(), QSize(305, 386));
    if (const QString shots = qEnvironmentVariable("LIRANDEL_SHOTS"); !shots.isEmpty()) {
        w.form1.grab().save(shots + QStringLiteral("/form1.png"));
        list.save(shots + QStringLiteral("/form2.png"));
    }
}

} // namespace
