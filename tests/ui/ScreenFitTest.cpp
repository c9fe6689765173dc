// A stored window place off every screen brings the window back onto the
// nearest one; a place that leaves the window's top edge reachable stays.
#include <QScreen>
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "ui/ScreenFit.h"

namespace
{

using ui::ScreenFit;

const QRect Primary(0, 0, 1024, 768);
const QRect LeftOfIt(-1280, 0, 1280, 1024);
const QSize Main(426, 203);

struct Case {
    const char *what;
    QPoint place;
    QList<QRect> screens;
    QPoint expected;
};

TEST(ScreenFit, PlacesOffEveryScreenComeBack)
{
    const Case cases[] = {
        {"on the screen", {100, 200}, {Primary}, {100, 200}},
        {"its right part off the screen, its top reachable", {900, 100}, {Primary}, {900, 100}},
        {"only a corner on the screen", {1000, 100}, {Primary}, {598, 100}},
        {"off to the right and below", {2000, 1000}, {Primary}, {598, 565}},
        {"its top edge above the screen", {100, -50}, {Primary}, {100, 0}},
        {"on the second screen", {-1000, 100}, {Primary, LeftOfIt}, {-1000, 100}},
        {"beyond the second screen", {-3000, 50}, {Primary, LeftOfIt}, {-1280, 50}},
        {"no screen known", {5000, 5000}, {}, {5000, 5000}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScreenFit::fitted(c.place, Main, c.screens), c.expected) << c.what;
}

TEST(ScreenFit, StoredPlaceOffTheScreenBringsTheMainWindowBackAndIsStored)
{
    uitest::Windows w;
    // 30000 twips is 2000 pixels: past the right edge of any screen here.
    w.places.setPlace(settings::WindowPlaces::Main, {30000, 15000});
    w.form1.show();
    const QRect screen = w.form1.screen()->availableGeometry();
    const QRect frame = w.form1.frameGeometry();
    EXPECT_TRUE(screen.contains(frame.topLeft())) << frame.x() << "," << frame.y();
    EXPECT_GE(screen.intersected(frame).width(), 420);
    EXPECT_GE(screen.intersected(frame).height(), 200);
    EXPECT_LT(w.places.left(settings::WindowPlaces::Main), 30000);
}

} // namespace
