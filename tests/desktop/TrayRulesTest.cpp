// The minimize and tray rules with a tray that is there or not: the main
// window goes to the tray only when the icon is really shown, the sub-windows
// hide and come back by their open flags, and the tip is cut at a character.
#include <gtest/gtest.h>

#include "desktop/Tray.h"
#include "desktop/TrayRules.h"
#include "settings/Options.h"
#include "settings/WindowPlaces.h"

namespace
{

using settings::Options;
using W = settings::WindowPlaces;

// Keeps its state in public fields, so a test sets the conditions first and reads the outcome
// after.
class FakeTray : public desktop::Tray
{
  public:
    bool available = true;
    bool refuses = false; // the desktop takes the icon but never shows it
    bool shown = false;
    QString tip;
    bool isAvailable() const override { return available; }
    void show(const QString &t) override
    {
        tip = t;
        // The tip is recorded even when the icon is refused. show() returns nothing, so a refusal
        // can be seen only through isShown().
        shown = !refuses;
    }
    void hide() override { shown = false; }
    bool isShown() const override { return shown; }
    void click() { emit clicked(); }
    void goAway()
    {
        // Both fields change before the signal goes out, so a slot that asks the tray during the
        // signal already finds it gone.
        available = false;
        shown = false;
        emit availabilityChanged(false);
    }
};

struct Desk {
    Options options;
    W places;
    FakeTray tray;
    bool mainHidden = false;
    bool mainNormal = true;
    std::map<W::Window, bool> visible;
    desktop::TrayRules rules{options, places, tray,
                             desktop::TrayRules::Windows{[this] { mainHidden = true; },
                                                         [this] {
                                                             mainHidden = false;
                                                             mainNormal = true;
                                                         },
                                                         [this](W::Window w, bool v) { visible[w] = v; },
                                                         [] { return QStringLiteral("Blue Sky"); },
                                                         [this](W::Window w) { return visible[w]; },
                                                         [this] { return !mainHidden; }}};
    // The user opens a sub-window: its flag is 1 and it is on the screen.
    void open(W::Window w)
    {
        places.setOpenFlag(w, 1);
        visible[w] = true;
    }
    void minimize()
    {
        mainNormal = false;
        rules.mainWindowStateChanged(true);
    }
    void restoreFromTaskbar()
    {
        mainNormal = true;
        rules.mainWindowStateChanged(false);
    }
};

TEST(TrayRules, MinimizeGoesToTheTrayOnlyWhenTheIconIsReallyShown)
{
    // inTray is true only for the row where the option is on, the area is there and the icon is
    // not refused. The last row differs from the second in the refusal alone.
    const struct {
        const char *name;
        bool taskTray, available, refuses, inTray;
    } cases[] = {
        {"tray option off", false, true, false, false},
        {"tray on and there", true, true, false, true},
        {"tray on, no notification area", true, false, false, false},
        {"tray on, the icon is not shown", true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Desk d;
        d.options.setOn(Options::TaskTray, c.taskTray);
        d.tray.available = c.available;
        d.tray.refuses = c.refuses;
        d.minimize();
        EXPECT_EQ(d.rules.inTray(), c.inTray);
        EXPECT_EQ(d.mainHidden, c.inTray) << "hidden only with the icon there to bring it back";
        EXPECT_EQ(d.tray.shown, c.inTray);
        if (c.inTray) {
            EXPECT_EQ(d.tray.tip, QStringLiteral("Lirandel\n曲名：Blue Sky"));
        }
    }
}

TEST(TrayRules, SubWindowsHideWithTheMainWindowAndComeBackByTheirFlags)
{
    for (bool taskTray : {false, true}) {
        SCOPED_TRACE(taskTray);
        Desk d;
        d.options.setOn(Options::TaskTray, taskTray);
        d.open(W::Graphic);
        d.open(W::Version);
        d.minimize();
        for (W::Window w : {W::Property, W::Graphic, W::Tag, W::Version})
            EXPECT_FALSE(d.visible.at(w)) << w;
        EXPECT_EQ(d.places.GraphicOpen(), 1) << "the flags keep their values";
        d.visible.clear();
        if (taskTray) {
            d.tray.click();
            EXPECT_FALSE(d.tray.shown);
            EXPECT_FALSE(d.mainHidden);
        } else {
            d.restoreFromTaskbar();
        }
        EXPECT_TRUE(d.mainNormal);
        EXPECT_EQ(d.visible, (std::map<W::Window, bool>{{W::Graphic, true}, {W::Version, true}}));
    }
}

TEST(TrayRules, ThePlayerComesBackWhenTheNotificationAreaGoes)
{
    Desk d;
    d.options.setOn(Options::TaskTray, true);
    d.open(W::Tag);
    d.minimize();
    ASSERT_TRUE(d.mainHidden);
    d.visible.clear();
    d.tray.goAway();
    EXPECT_FALSE(d.mainHidden);
    EXPECT_TRUE(d.mainNormal);
    EXPECT_FALSE(d.rules.inTray());
    EXPECT_TRUE(d.visible.at(W::Tag));
    // Clicks and availability changes outside the tray state do nothing.
    d.visible.clear();
    d.tray.click();
    EXPECT_TRUE(d.visible.empty());
}

TEST(TrayRules, TheTrayRoundTripWorksAnyNumberOfTimes)
{
    // Hiding the minimized main window withdraws it, and Qt reports that as
    // the end of its minimized state: the player stays in the tray until the
    // icon is clicked, each time.
    Desk d;
    d.options.setOn(Options::TaskTray, true);
    d.open(W::Graphic);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        d.minimize();
        ASSERT_TRUE(d.mainHidden);
        d.rules.mainWindowStateChanged(false); // the withdraw, as Qt reports it
        d.rules.mainWindowStateChanged(true);  // and a late minimized report
        EXPECT_TRUE(d.rules.inTray());
        EXPECT_TRUE(d.tray.shown) << "the icon stays to bring the player back";
        EXPECT_FALSE(d.visible.at(W::Graphic));
        d.tray.click();
        EXPECT_FALSE(d.mainHidden);
        EXPECT_FALSE(d.tray.shown);
        EXPECT_TRUE(d.visible.at(W::Graphic));
    }
}

TEST(TrayRules, ARestoreShowsOnlyTheWindowsThatWereOnTheScreen)
{
    // Closing the track hides the tag editor and leaves its flag at 1; a
    // window closed meanwhile (flag 0) stays closed too.
    for (bool taskTray : {false, true}) {
        SCOPED_TRACE(taskTray);
        Desk d;
        d.options.setOn(Options::TaskTray, taskTray);
        d.open(W::Graphic);
        d.open(W::Property);
        d.places.setOpenFlag(W::Tag, 1);
        d.minimize();
        d.minimize(); // told twice: the windows it hid are not forgotten
        d.places.setOpenFlag(W::Property, 0);
        d.visible.clear();
        d.rules.bringBack();
        EXPECT_FALSE(d.mainHidden);
        EXPECT_TRUE(d.mainNormal);
        EXPECT_EQ(d.visible, (std::map<W::Window, bool>{{W::Graphic, true}}));
        // A restore without a minimize before it shows nothing.
        d.visible.clear();
        d.restoreFromTaskbar();
        EXPECT_TRUE(d.visible.empty());
    }
}

TEST(TrayRules, TickingTheOptionWhileMinimizedChangesNothingUntilTheNextMinimize)
{
    Desk d;
    d.minimize();
    d.options.setOn(Options::TaskTray, true);
    EXPECT_FALSE(d.mainHidden);
    EXPECT_FALSE(d.tray.shown);
    // The window must come back first, so that the second minimize is a new one and meets the
    // option switched on.
    d.restoreFromTaskbar();
    d.minimize();
    EXPECT_TRUE(d.mainHidden);
}

TEST(TrayRules, TipIsCutToItsBytesAtACharacterBoundary)
{
    const QString head = QStringLiteral("Lirandel\n曲名："); // 8 + 1 + 9 bytes
    ASSERT_EQ(head.toUtf8().size(), 18);
    // The 18 bytes of the head leave 45 for the title, 63 in all. In the last case 41 letters and
    // the four-byte character fill the 45 exactly, and the b is dropped.
    const struct {
        QString title;
        QString kept;
    } cases[] = {
        {QStringLiteral("Short"), QStringLiteral("Short")},
        {QString(45, QLatin1Char('a')), QString(45, QLatin1Char('a'))},
        {QString(46, QLatin1Char('a')), QString(45, QLatin1Char('a'))},
        // 15 three-byte characters are 45 bytes; the 16th does not fit whole.
        {QString(16, QChar(0x66F2)), QString(15, QChar(0x66F2))},
        // 44 bytes, then a four-byte character (a surrogate pair) that would need 48.
        {QString(44, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F3B5"), QString(44, QLatin1Char('a'))},
        {QString(41, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F3B5b"),
         QString(41, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F3B5")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QString tip = desktop::TrayRules::tip(c.title);
        EXPECT_LE(tip.toUtf8().size(), desktop::TrayRules::TipBytes);
        EXPECT_EQ(tip, head + c.kept);
        // A QString holds UTF-16 units, so a cut inside a surrogate pair would leave its high half
        // as the last unit.
        EXPECT_FALSE(tip.back().isHighSurrogate());
    }
}

} // namespace
