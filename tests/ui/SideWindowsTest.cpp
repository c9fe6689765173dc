// A side window with no place of its own opens beside the main window: on its
// right, else below, else on its left, never over it, and beside the
// program's other windows already there; where nothing beside it fits, it
// stays on the screen.
#include <QTest>
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "ui/SideWindows.h"

namespace
{

using ui::SideWindows;

const QRect Screen(0, 0, 1280, 800);
const QSize Equalizer(339, 183);

TEST(SideWindows, OpensBesideTheMainWindowWhereTheScreenHasRoom)
{
    const struct {
        const char *what;
        QRect main;
        QList<QRect> taken;
        QPoint expected;
    } cases[] = {
        {"room on the right", {426, 288, 428, 224}, {}, {854, 288}},
        {"at the right edge: below", {852, 100, 428, 224}, {}, {852, 324}},
        {"at the bottom right corner: on the left", {852, 576, 428, 224}, {}, {513, 576}},
        {"the right taken: below", {426, 288, 428, 224}, {{854, 288, 236, 143}}, {426, 512}},
        {"the right and below taken: on the left",
         {426, 288, 428, 224},
         {{854, 288, 236, 143}, {426, 512, 339, 183}},
         {87, 288}},
        {"right, below and left taken: under the window on the right",
         {426, 288, 428, 224},
         {{854, 288, 236, 143}, {426, 512, 339, 183}, {87, 288, 339, 183}},
         {854, 431}},
        {"the right column full: below",
         {426, 100, 428, 224},
         {{854, 100, 276, 367}, {854, 467, 300, 190}},
         {426, 324}},
        {"a window elsewhere changes nothing", {426, 288, 428, 224}, {{0, 0, 100, 100}}, {854, 288}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = SideWindows::beside(c.main, Equalizer, Screen, c.taken);
        EXPECT_EQ(at, c.expected);
        const QRect frame(at, Equalizer);
        EXPECT_FALSE(frame.intersects(c.main));
        EXPECT_TRUE(Screen.contains(frame));
    }
}

TEST(SideWindows, WithNoRoomBesideItStaysOnTheScreen)
{
    // A main window as large as the screen: nothing beside it fits; the
    // window stays on the screen, at the right edge.
    const QRect main(0, 0, 1200, 780);
    const QPoint at = SideWindows::beside(main, Equalizer, Screen, {});
    EXPECT_TRUE(Screen.contains(QRect(at, Equalizer)));
    EXPECT_EQ(at, QPoint(1280 - 339, 0));
    // Everything beside it taken: the first place that fits, over a window of
    // the program rather than over the main window.
    const QRect small(426, 288, 428, 224);
    const QList<QRect> all{{0, 0, 1280, 288}, {0, 512, 1280, 288}, {0, 288, 426, 224}, {854, 288, 426, 224}};
    const QPoint over = SideWindows::beside(small, Equalizer, Screen, all);
    EXPECT_FALSE(QRect(over, Equalizer).intersects(small));
    EXPECT_EQ(over, QPoint(854, 288));
}

TEST(SideWindows, TheProgramsSubWindowsOpenBesideTheMainWindowAndNeverMinimized)
{
    uitest::Windows w;
    ASSERT_EQ(w.start(), player::Startup::Result::Running);
    w.form1.move(100, 100);
    w.windows.showMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
    // Left minimized by an earlier showing (the desktop minimized it with the
    // main window): opened again, it comes back normal.
    w.windows.form4.setWindowState(Qt::WindowMinimized);
    w.windows.open(settings::WindowPlaces::Graphic);
    ASSERT_TRUE(w.windows.form4.isVisible());
    EXPECT_FALSE(w.windows.form4.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(w.windows.form4.frameGeometry().intersects(w.form1.frameGeometry()));
    // A second one opens beside the main window and beside the first.
    w.windows.open(settings::WindowPlaces::Version);
    ASSERT_TRUE(w.windows.form6.isVisible());
    EXPECT_FALSE(w.windows.form6.frameGeometry().intersects(w.form1.frameGeometry()));
    EXPECT_FALSE(w.windows.form6.frameGeometry().intersects(w.windows.form4.frameGeometry()));
    // The place the window opened at is its place from now on.
    EXPECT_TRUE(w.program.places.isPlaced(settings::WindowPlaces::Graphic));
    EXPECT_EQ(w.program.places.left(settings::WindowPlaces::Graphic) / 15,
              w.windows.form4.frameGeometry().x());
}

} // namespace
