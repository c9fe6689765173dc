// The equalizer window Form4: its controls against the layout table, and the
// controls bound to the real equalizer through the program's own graph (a
// slider, a box typed into key by key, the preset commands, the menus). The
// rules themselves are tested with the equalizer.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "WindowsFixture.h"
#include "equalizer/GraphicEqualizer.h"
#include "ui/MainMenus.h"

namespace
{

using settings::WindowPlaces;
using uitest::Windows;

// Drives Form4 with key presses, clicks and menu actions, then reads the result back from the
// widgets, the equalizer and the settings. The layout test compares the form with the table below
// on windows that were never started, while the other tests write a preset file and start the
// program first. A value entered in a slider or a box reaches the band and then the other control.
// Slider and band have opposite signs: slider position -20 is band 20 and box text "20".
struct Place {
    const char *name;
    int left, top, width, height; // twips
    const char *caption;
};

// A caption is compared for buttons and line edits alone, so nullptr stands where there is none to
// compare. All measures are multiples of 15, the twips in a pixel at 96 dpi: the first slider is
// expected at 16, 8 with a size of 9 by 97. Any other number would be cut down by the integer
// division in the test.
const Place Places[] = {
    {"VScroll1_0", 240, 120, 135, 1455, nullptr},    {"VScroll1_1", 600, 120, 135, 1455, nullptr},
    {"VScroll1_2", 960, 120, 135, 1455, nullptr},    {"VScroll1_3", 1320, 120, 135, 1455, nullptr},
    {"VScroll1_4", 1680, 120, 135, 1455, nullptr},   {"VScroll1_5", 2040, 120, 135, 1455, nullptr},
    {"VScroll1_6", 2400, 120, 135, 1455, nullptr},   {"VScroll1_7", 2760, 120, 135, 1455, nullptr},
    {"VScroll1_8", 3120, 120, 135, 1455, nullptr},   {"VScroll1_9", 3480, 120, 135, 1455, nullptr},
    {"Line1", 120, 840, 3600, 15, nullptr},          {"Text2_0", 3840, 120, 495, 270, "0"},
    {"Text2_1", 3840, 420, 495, 270, "0"},           {"Text2_2", 3840, 720, 495, 270, "0"},
    {"Text2_3", 3840, 1020, 495, 270, "0"},          {"Text2_4", 3840, 1320, 495, 270, "0"},
    {"Text2_5", 4440, 120, 495, 270, "0"},           {"Text2_6", 4440, 420, 495, 270, "0"},
    {"Text2_7", 4440, 720, 495, 270, "0"},           {"Text2_8", 4440, 1020, 495, 270, "0"},
    {"Text2_9", 4440, 1320, 495, 270, "0"},          {"Text1", 240, 1680, 1695, 270, ""},
    {"Combo1", 240, 2040, 1695, 315, nullptr},       {"Command1", 2040, 1680, 735, 255, "追加"},
    {"Command2", 2040, 2040, 735, 255, "削除"},      {"Command3", 2880, 1680, 735, 615, "実行"},
    {"Command5", 3840, 1620, 1095, 315, "音質反転"}, {"Command4", 3840, 1980, 1095, 315, "閉じる"},
};

TEST(EqualizerWindow, EveryControlSitsAtItsTwipsPlaceWithItsCaptionAndFirstState)
{
    // start() is not called, so this is the state the constructors leave: the combo holds Normal
    // alone.
    Windows w;
    ui::SubWindow &form4 = w.windows.form4;
    EXPECT_EQ(form4.objectName(), QStringLiteral("Form4"));
    EXPECT_EQ(form4.windowTitle(), QStringLiteral("グラフィックイコライザー"));
    EXPECT_EQ(form4.size(), QSize(5055 / 15, 2430 / 15));
    EXPECT_EQ(form4.minimumSize(), form4.maximumSize());
    EXPECT_FALSE(form4.isModal());
    EXPECT_FALSE(form4.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form4.isHidden());
    for (const Place &p : Places) {
        SCOPED_TRACE(p.name);
        auto *c = form4.findChild<QWidget *>(QString::fromLatin1(p.name));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->parentWidget(), &form4);
        EXPECT_EQ(c->geometry(), QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15));
        if (auto *b = qobject_cast<QPushButton *>(c)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(p.caption));
        }
        if (auto *t = qobject_cast<QLineEdit *>(c)) {
            EXPECT_EQ(t->text(), QString::fromUtf8(p.caption));
        }
    }
    for (int i = 0; i < 10; ++i) {
        auto *s = form4.findChild<QScrollBar *>(QStringLiteral("VScroll1_%1").arg(i));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->orientation(), Qt::Vertical);
        // A vertical scroll bar has its minimum at the top, so the top position, -128, is the
        // band's highest value, 128.
        EXPECT_EQ(s->minimum(), -128);
        EXPECT_EQ(s->maximum(), 128);
        EXPECT_EQ(s->singleStep(), 20);
        EXPECT_EQ(s->pageStep(), 1);
        EXPECT_EQ(s->value(), 0);
    }
    auto *combo = form4.findChild<QComboBox *>(QStringLiteral("Combo1"));
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Normal"));
    EXPECT_FALSE(form4.findChild<QPushButton *>(QStringLiteral("Command1"))->isEnabled());
    EXPECT_FALSE(form4.findChild<QPushButton *>(QStringLiteral("Command2"))->isEnabled());
    EXPECT_TRUE(form4.findChild<QPushButton *>(QStringLiteral("Command3"))->isDefault());
}

class EqualizerBinding : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Written before start(), which loads the presets. The quotes keep the comma inside the
        // name. The ten numbers are slider positions for bands 0 to 9: the first, -128, puts
        // slider 0 at the top, and the last, 128, puts slider 9 at the bottom, where its box shows
        // "-128".
        w.folder.write("GEqualizer.dat",
                       "\"Loud, bright\"\r\n\"-128\"\r\n\"-20\"\r\n\"0\"\r\n\"0\"\r\n\"0\"\r\n"
                       "\"0\"\r\n\"0\"\r\n\"0\"\r\n\"20\"\r\n\"128\"\r\n");
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
    }
    // Matches name and type together: a name from Places asked for as another widget type gives
    // null.
    template <typename T> T *control(const QString &name) const
    {
        return w.windows.form4.findChild<T *>(name);
    }
    QScrollBar *slider(int i) const { return control<QScrollBar>(QStringLiteral("VScroll1_%1").arg(i)); }
    QLineEdit *box(int i) const { return control<QLineEdit>(QStringLiteral("Text2_%1").arg(i)); }
    QPushButton *command(int n) const { return control<QPushButton>(QStringLiteral("Command%1").arg(n)); }
    QAction *item(const char *name) const { return w.form1.menus().action(QString::fromLatin1(name)); }

    // Must stay declared before eq, which refers into it, as members are initialized in
    // declaration order.
    Windows w;
    equalizer::GraphicEqualizer &eq = w.program.equalizer;
};

TEST_F(EqualizerBinding, CtrlGOpensTheWindowAndItsCloseButtonHidesIt)
{
    ASSERT_TRUE(item("GraphicEqualizerEdit")->isEnabled());
    EXPECT_EQ(item("GraphicEqualizerEdit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    item("GraphicEqualizerEdit")->trigger();
    EXPECT_TRUE(w.windows.form4.isVisible());
    EXPECT_EQ(w.places.openFlag(WindowPlaces::Graphic), 1);
    QTest::mouseClick(command(4), Qt::LeftButton);
    EXPECT_FALSE(w.windows.form4.isVisible());
    EXPECT_EQ(w.places.openFlag(WindowPlaces::Graphic), 0);
}

TEST_F(EqualizerBinding, TheSlidersAndBoxesFollowTheKeysAsTheRulesSay)
{
    item("GraphicEqualizerEdit")->trigger();
    // Focus changes take effect in the active window only, and the lone sign further down is
    // replaced when its box loses the focus.
    w.windows.form4.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.windows.form4));
    // An arrow moves 20, a page 1, Home to the top.
    slider(5)->setFocus();
    // Moving up lowers the slider and raises the band: position -20 shows 20, -21 shows 21, and
    // the minimum, -128, shows 128.
    QTest::keyClick(slider(5), Qt::Key_Up);
    EXPECT_EQ(slider(5)->value(), -20);
    EXPECT_EQ(box(5)->text(), QStringLiteral("20"));
    QTest::keyClick(slider(5), Qt::Key_PageUp);
    EXPECT_EQ(box(5)->text(), QStringLiteral("21"));
    QTest::keyClick(slider(5), Qt::Key_Home);
    EXPECT_EQ(box(5)->text(), QStringLiteral("128"));
    EXPECT_EQ(eq.EqualizerBands()[5], 128);
    // The setting stores slider positions, not band values, so band 5 at 128 is written as -128.
    EXPECT_EQ(w.settings.EcoValue, QStringLiteral("0,0,0,0,0,-128,0,0,0,0"));

    // "-40" typed key by key into a box that shows 20.
    slider(3)->setValue(-20);
    box(3)->setFocus();
    box(3)->selectAll();
    // The text passes through "-" and "-4" on its way to "-40". If the box were rewritten at one
    // of these steps, the next key would land in a different text.
    QTest::keyClicks(box(3), QStringLiteral("-40"));
    EXPECT_EQ(box(3)->text(), QStringLiteral("-40"));
    EXPECT_EQ(slider(3)->value(), 40);
    EXPECT_EQ(eq.EqualizerBands()[3], -40);
    // A box left holding only a sign shows its band again.
    box(3)->selectAll();
    // The sign replaces the selection in one edit, so the box is never empty and the band stays at
    // -40, the value shown again once slider 0 takes the focus.
    QTest::keyClicks(box(3), QStringLiteral("-"));
    EXPECT_EQ(box(3)->text(), QStringLiteral("-"));
    slider(0)->setFocus();
    EXPECT_EQ(box(3)->text(), QStringLiteral("-40"));
    box(3)->setFocus();
    // Emptied, the box shows "0" at once; 2.5 becomes 2.
    box(3)->selectAll();
    QTest::keyClick(box(3), Qt::Key_Backspace);
    EXPECT_EQ(box(3)->text(), QStringLiteral("0"));
    EXPECT_EQ(slider(3)->value(), 0);
    box(3)->selectAll();
    QTest::keyClicks(box(3), QStringLiteral("2.5"));
    EXPECT_EQ(slider(3)->value(), -2);
    EXPECT_EQ(eq.boxText(3), box(3)->text());

    // Command5 reverses the sign, seen here on band 5, which goes from 128 to -128. The range is
    // symmetric, so a reversed end value still fits.
    QTest::mouseClick(command(5), Qt::LeftButton);
    EXPECT_EQ(box(5)->text(), QStringLiteral("-128"));
    EXPECT_EQ(slider(5)->value(), 128);
}

TEST_F(EqualizerBinding, ATypedSignSurvivesTheForcedZero)
{
    item("GraphicEqualizerEdit")->trigger();
    w.windows.form4.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.windows.form4));
    // The box is emptied key by key, as a user does it, and the value typed
    // after the "0" the box then shows: the "0" is replaced, the sign kept.
    const struct {
        const char *typed;
        const char *shown;
        int band;
    } Cases[] = {
        {"-40", "-40", -40},
        {"40", "40", 40},
        {"-", "-", 0}, // a sign alone: the band keeps the emptied box's 0 until a digit
        {"x", "0", 0}, // refused: "0" again, selected again
    };
    slider(4)->setValue(-20); // the box shows 20
    // The cases share one box, and each starts from the text the last one left: "20", "-40", "40",
    // "-". A case added after "x" would find "0" already there, skip the Backspace loop and type
    // with the selection gone.
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.typed);
        box(4)->setFocus();
        // Puts the cursor at the end with nothing selected, so each Backspace takes one character:
        // "20", "2", then empty, which the box turns into "0".
        box(4)->end(false);
        // The "0" has to end the loop, since deleting it only brings it back.
        while (!box(4)->text().isEmpty() && box(4)->text() != QStringLiteral("0"))
            QTest::keyClick(box(4), Qt::Key_Backspace);
        ASSERT_EQ(box(4)->text(), QStringLiteral("0"));
        QTest::keyClicks(box(4), QString::fromLatin1(c.typed));
        EXPECT_EQ(box(4)->text(), QString::fromLatin1(c.shown));
        // A lone sign leaves 0 here, not the earlier value, because the box was emptied before the
        // sign was typed.
        EXPECT_EQ(eq.EqualizerBands()[4], c.band);
    }
}

TEST_F(EqualizerBinding, ThePresetControlsReachTheirCommands)
{
    auto *combo = control<QComboBox>(QStringLiteral("Combo1"));
    auto *name = control<QLineEdit>(QStringLiteral("Text1"));
    EXPECT_EQ(combo->count(), 2) << "loaded at start-up";
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Loud, bright"));
    combo->setCurrentIndex(1);
    EXPECT_TRUE(command(2)->isEnabled());
    // Command3 applies the selected preset. Both ends of the stored row are checked: -128 on
    // slider 0, and 128 on slider 9, whose box shows the opposite sign.
    QTest::mouseClick(command(3), Qt::LeftButton);
    EXPECT_EQ(slider(0)->value(), -128);
    EXPECT_EQ(box(9)->text(), QStringLiteral("-128"));

    QTest::keyClicks(name, QStringLiteral("Rock, live"));
    EXPECT_TRUE(command(1)->isEnabled());
    // The new preset goes to the end of the list while the selection stays on entry 1. Clearing
    // the name disables Command1 again.
    QTest::mouseClick(command(1), Qt::LeftButton);
    EXPECT_EQ(name->text(), QString());
    EXPECT_FALSE(command(1)->isEnabled());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("Rock, live"));
    EXPECT_EQ(combo->currentIndex(), 1);

    // Entry 1 is still selected, so this deletes "Loud, bright" and not the preset just added. The
    // selection falls back to Normal, for which Command2 is disabled.
    QTest::mouseClick(command(2), Qt::LeftButton);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_FALSE(command(2)->isEnabled());
    EXPECT_EQ(eq.presets().nameList(), QStringList({"Normal", "Rock, live"}));
}

TEST_F(EqualizerBinding, TheResetItemFlattensTheBandsWithoutShowingTheWindow)
{
    ASSERT_TRUE(item("mEditGraphicEqualizer")->isEnabled());
    // Sets band 2 to 60 first, so that the reset has something to flatten.
    slider(2)->setValue(-60);
    item("mEditGraphicEqualizer")->trigger();
    EXPECT_EQ(slider(2)->value(), 0);
    EXPECT_EQ(box(2)->text(), QStringLiteral("0"));
    EXPECT_EQ(eq.EqualizerBands()[2], 0);
    EXPECT_FALSE(w.windows.form4.isVisible());
}

} // namespace
