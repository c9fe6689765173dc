// The Properties dialog and the tag editor bound to the real logic: a box and
// its menu mirror are one value in both directions (also while the dialog is
// hidden), a greyed state is shown and never reached by a click, OK and
// Cancel, and the tag editor's boxes and buttons reach its model and commands.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowsFixture.h"
#include "ui/MainMenus.h"
#include "ui/OptionCheckBox.h"
#include "ui/PropertiesWindow.h"
#include "ui/TagEditorWindow.h"

namespace
{

using settings::Options;
using settings::WindowPlaces;
using uitest::Windows;

// GoogleTest builds a new fixture for each test, so options, windows and queued prompt answers set
// by one test do not reach the next through w.
class Dialogs : public ::testing::Test
{
  protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs against a program
    // that did not start.
    void SetUp() override { ASSERT_EQ(w.start(), player::Startup::Result::Running); }
    // Finds a box by object name, so check(6) is "Check6". findChild gives null for an unknown
    // name and the callers use the result directly, so the names and the numbers in the tests must
    // change together.
    QCheckBox *check(int n) const
    {
        return w.windows.form3.findChild<QCheckBox *>(QStringLiteral("Check%1").arg(n));
    }
    // The default T serves the mouse clicks, which need only a QWidget; reading a text or an index
    // needs the real type. The search starts at form5 because names such as "Command1" exist in
    // form3 too.
    template <typename T = QWidget> T *in5(const char *name) const
    {
        return w.windows.form5.findChild<T *>(QString::fromLatin1(name));
    }
    QAction *item(const char *name) const { return w.form1.menus().action(QString::fromLatin1(name)); }

    Windows w;
};

TEST_F(Dialogs, BoxesAndMenuMirrorsAreOneValueWhileTheDialogIsHidden)
{
    ASSERT_FALSE(w.windows.form3.isVisible());
    const struct {
        const char *menu;
        int box;
        Options::Key key;
    } Mirrors[] = {{"mSetCash", 1, Options::CashMode},
                   {"mSetFileNot", 3, Options::RandomFileNo},
                   {"mSetFistPlay", 4, Options::OpenFileFastPlay}};
    for (const auto &m : Mirrors) {
        SCOPED_TRACE(m.menu);
        // Works from either starting value. If the option starts off, the menu turns the box and
        // the item on, and the click on the box then turns the option and both views off again.
        const bool was = w.options.isOn(m.key);
        item(m.menu)->trigger();
        EXPECT_EQ(check(m.box)->isChecked(), !was);
        EXPECT_EQ(item(m.menu)->isChecked(), !was);
        check(m.box)->click();
        EXPECT_EQ(w.options.isOn(m.key), was);
        EXPECT_EQ(check(m.box)->isChecked(), was);
        EXPECT_EQ(item(m.menu)->isChecked(), was);
    }
}

TEST_F(Dialogs, AGreyedBoxIsShownGreyedAndAClickNeverLeadsBackIntoIt)
{
    // Set directly, because clicking cannot produce this value. The option counts greyed as 2 and
    // on as 1, while Qt has PartiallyChecked as 1 and Checked as 2, so the two numberings must not
    // be mixed.
    w.options.setValue(Options::NothingBufferPlay, 2);
    QCheckBox *box = check(6);
    EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
    box->click();
    EXPECT_EQ(w.options.value(Options::NothingBufferPlay), 0);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    // A box left tristate would let Qt step from unchecked to partially checked on the next click.
    EXPECT_FALSE(box->isTristate());
    // Three clicks are one full round of a tristate box, enough to meet the greyed state if it
    // were still in the cycle.
    for (int i = 0; i < 3; ++i) {
        box->click();
        EXPECT_NE(box->checkState(), Qt::PartiallyChecked);
        EXPECT_NE(w.options.value(Options::NothingBufferPlay), 2);
    }
}

TEST_F(Dialogs, CancelKeepsTheChangeAndOkSavesEverything)
{
    w.windows.open(WindowPlaces::Property);
    ASSERT_TRUE(w.windows.form3.isVisible());
    // Relies on the option being off after start, so that this one click turns it on.
    check(6)->click();
    QTest::mouseClick(w.windows.form3.findChild<QPushButton *>(QStringLiteral("Command6")), Qt::LeftButton);
    EXPECT_FALSE(w.windows.form3.isVisible());
    EXPECT_EQ(w.places.PropertyOpen(), 0);
    EXPECT_TRUE(w.options.isOn(Options::NothingBufferPlay)) << "nothing is undone";
    // The new value is so far held in memory only; Cancel closes the window without writing it to
    // the file.
    EXPECT_FALSE(w.folder.read(QStringLiteral("Setting.ini")).contains("NothingBufferPlay=1"));
    w.windows.open(WindowPlaces::Property);
    EXPECT_TRUE(check(6)->isChecked()) << "shown again as it was";
    // Enter presses OK, the default button.
    QTest::keyClick(&w.windows.form3, Qt::Key_Return);
    EXPECT_FALSE(w.windows.form3.isVisible());
    const QByteArray ini = w.folder.read(QStringLiteral("Setting.ini"));
    // The line breaks on both sides make this match a whole line, not the start of a longer value.
    EXPECT_TRUE(ini.contains("\r\nNothingBufferPlay=1\r\n")) << ini.constData();
    // The window is already recorded as closed in what OK saves.
    EXPECT_TRUE(ini.contains("\r\nProperty=0\r\n"));
}

TEST_F(Dialogs, FolderButtonsChooseAndClearTheInitialFolder)
{
    // Gives Check5 a known unchecked start, so the later check shows that choosing a folder is
    // what ticks it.
    w.options.setOn(Options::AddDirSelect, false);
    auto *text1 = w.windows.form3.findChild<QLineEdit *>(QStringLiteral("Text1"));
    // Answers are queued before the click that asks for them. This first one plays the cancelled
    // prompt.
    w.prompts.folders << QString();
    w.windows.form3.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_TRUE(text1->text().isEmpty()) << "cancelled: nothing changes";
    EXPECT_FALSE(check(5)->isChecked());
    // A comma, a space, quotes and a non-ASCII letter must all come back unchanged in Text1.
    const QString chosen = w.folder.path() + QStringLiteral("/曲, \"new\"");
    w.prompts.folders << chosen;
    w.windows.form3.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(text1->text(), chosen);
    EXPECT_TRUE(check(5)->isChecked());
    w.windows.form3.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    EXPECT_TRUE(text1->text().isEmpty());
    EXPECT_TRUE(check(5)->isChecked()) << "clearing keeps Check5";
}

TEST_F(Dialogs, TagEditorShowsAndEditsTheCurrentFilesTag)
{
    const QString song = w.folder.file(QStringLiteral("Song, \"one\".wav"));
    ASSERT_TRUE(uitest::writeToneWav(song, 1));
    w.options.setOn(Options::OpenFileFastPlay, false);
    w.open(song);
    item("mTagEdit")->trigger();
    ASSERT_TRUE(w.windows.form5.isVisible());
    EXPECT_EQ(w.places.TagOpen(), 1);
    // One entry for each value a single byte can hold, 0 to 255.
    EXPECT_EQ(in5<QComboBox>("Combo3")->count(), 256);
    // Command1 fills the title from the file name without its extension, keeping the comma and the
    // quotes.
    QTest::mouseClick(in5("Command1"), Qt::LeftButton);
    EXPECT_EQ(in5<QLineEdit>("Text1")->text(), QStringLiteral("Song, \"one\""));
    QTest::keyClicks(in5<QComboBox>("Combo1")->lineEdit(), QStringLiteral("Earth, Wind & Fire"));
    in5<QComboBox>("Combo3")->setCurrentIndex(17);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to play that choice.
    emit in5<QComboBox>("Combo3")->activated(17);
    QTest::mouseClick(in5("Command2"), Qt::LeftButton);
    EXPECT_TRUE(w.prompts.boxes.isEmpty()) << w.prompts.titles().join(',').toStdString();
    EXPECT_FALSE(w.windows.form5.isVisible()) << "a registration closes the window";
    EXPECT_EQ(w.places.TagOpen(), 0);
    // The registered text becomes the first entry of the list, while the edit field itself is
    // emptied on closing.
    EXPECT_EQ(in5<QComboBox>("Combo1")->itemText(0), QStringLiteral("Earth, Wind & Fire"));
    EXPECT_TRUE(in5<QComboBox>("Combo1")->currentText().isEmpty());
    item("mTagEdit")->trigger();
    // The field was empty a moment ago, so this text was brought back by opening the editor again.
    EXPECT_EQ(in5<QComboBox>("Combo1")->currentText(), QStringLiteral("Earth, Wind & Fire"));
    EXPECT_EQ(in5<QComboBox>("Combo3")->currentIndex(), 17);
    QTest::mouseClick(in5("Command3"), Qt::LeftButton);
    EXPECT_TRUE(in5<QLineEdit>("Text1")->text().isEmpty());
    EXPECT_EQ(in5<QComboBox>("Combo3")->currentText(), QStringLiteral("000 - Blues"));
    QTest::mouseClick(in5("Command4"), Qt::LeftButton);
    EXPECT_FALSE(w.windows.form5.isVisible());
    EXPECT_EQ(w.places.TagOpen(), 0);
}

TEST_F(Dialogs, ClosingTheTrackHidesTheTagEditor)
{
    const QString song = w.folder.file(QStringLiteral("s.wav"));
    ASSERT_TRUE(uitest::writeToneWav(song, 1));
    w.open(song);
    item("mTagEdit")->trigger();
    ASSERT_TRUE(w.windows.form5.isVisible());
    item("mFileClose")->trigger();
    EXPECT_FALSE(w.windows.form5.isVisible());
    // A failed open closes the track too.
    w.open(song);
    item("mTagEdit")->trigger();
    ASSERT_TRUE(w.windows.form5.isVisible());
    // This file was never written, so the open fails after the editor was shown for s.wav.
    w.open(w.folder.file(QStringLiteral("missing.wav")));
    EXPECT_FALSE(w.windows.form5.isVisible());
}

TEST_F(Dialogs, TypedTagTextOutlivesAMinimizeAndATrackChange)
{
    const QString a = w.folder.file(QStringLiteral("a.wav")), b = w.folder.file(QStringLiteral("b.wav"));
    ASSERT_TRUE(uitest::writeToneWav(a, 1));
    ASSERT_TRUE(uitest::writeToneWav(b, 1));
    w.options.setOn(Options::OpenFileFastPlay, false);
    w.open(a);
    item("mTagEdit")->trigger();
    ASSERT_TRUE(w.windows.form5.isVisible());
    QTest::keyClicks(in5<QLineEdit>("Text1"), QStringLiteral("Typed for a"));
    // Minimized, the main window takes the editor out of sight; the next
    // track comes meanwhile.
    w.form1.setWindowState(Qt::WindowMinimized);
    ASSERT_FALSE(w.windows.form5.isVisible());
    // Taken before b is opened, to compare byte for byte afterwards and catch any write of the
    // text typed for a.
    const QByteArray before = w.folder.read(QStringLiteral("b.wav"));
    w.open(b);
    w.form1.setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(w.windows.form5.isVisible());
    EXPECT_EQ(in5<QLineEdit>("Text1")->text(), QStringLiteral("Typed for a"));
    EXPECT_TRUE(w.prompts.boxes.isEmpty()) << "nothing asked: " << w.prompts.titles().join(',').toStdString();
    EXPECT_EQ(w.folder.read(QStringLiteral("b.wav")), before) << "nothing written";
    // Closed by the user, the text is left: the next track fills the boxes.
    QTest::mouseClick(in5("Command4"), Qt::LeftButton);
    ASSERT_FALSE(w.windows.form5.isVisible());
    w.open(a);
    item("mTagEdit")->trigger();
    // Empty also shows that the typed text never reached a.wav.
    EXPECT_EQ(in5<QLineEdit>("Text1")->text(), QString());
}

// Uses no fixture, because the ini file must be in place before start() and the fixture's SetUp
// would already have started the program.
TEST(DialogsAtStart, TheTagEditorStoredOpenStaysHiddenWithoutACachedFile)
{
    Windows w;
    w.folder.write(QStringLiteral("Setting.ini"),
                   "[LRD Setting]\r\nTag=1\r\nProperty=1\r\n[LRD Option]\r\nCashMode=0\r\n");
    ASSERT_EQ(w.start(), player::Startup::Result::Running);
    // They come once the main window is on the screen, as the program shows it.
    w.windows.showMain();
    // Form3 is stored open as well, so its appearance marks that stored windows are being
    // restored; without this wait the next check could pass merely by coming too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.windows.form3.isVisible(); }, 10000));
    EXPECT_FALSE(w.windows.form5.isVisible()) << "start-up closes the track, which hides the editor";
}

} // namespace
