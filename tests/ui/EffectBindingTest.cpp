// The effect area and the View menu's effect items bound to the effect panel:
// the items run its commands and show its check marks, the area steps on a
// click and opens the effect menu on the right button, and a frame is shown
// by a repaint of the area alone, none while the main window is minimized or
// hidden.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "effects/EffectPanel.h"
#include "player/Monitor.h"
#include "player/TitleScroll.h"
#include "ui/EffectArea.h"
#include "ui/MainFace.h"
#include "ui/MainMenus.h"
#include "ui/TitleStrip.h"

namespace
{

using effects::EffectPanel;

// Counts the paint events of a widget and the rectangles they asked for.
class Paints : public QObject
{
  public:
    explicit Paints(QWidget *w) : widget(w) { w->installEventFilter(this); }
    ~Paints() override { widget->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++count;
            region += static_cast<QPaintEvent *>(e)->region();
        }
        return false;
    }
    void reset()
    {
        count = 0;
        region = QRegion();
    }
    QWidget *widget;
    int count = 0;
    QRegion region;
};

class EffectBinding : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(w.start(), player::Startup::Result::Running); }
    QAction *item(const QString &name) const { return w.form1.menus().action(name); }
    std::vector<QString> checked(const QString &prefix) const
    {
        std::vector<QString> on;
        for (const QString &name : w.form1.menus().names())
            if (name.startsWith(prefix) && item(name)->isChecked())
                on.push_back(name);
        std::sort(on.begin(), on.end());
        return on;
    }
    ui::EffectArea *area() const { return w.form1.face().effectArea(); }
    EffectPanel &fx() { return w.program.effects; }
    // Shows Form1 and lets every pending paint happen.
    void showWindow()
    {
        w.form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
        QTest::qWait(50);
    }

    uitest::Windows w;
};

TEST_F(EffectBinding, TheItemsRunTheirCommandsAndShowThePanelsCheckMarks)
{
    for (const char *name : {"mViewEffect01", "mViewEffect06", "mViewEffectSpeed_0", "mViewColorNum_3"})
        EXPECT_TRUE(item(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_EQ(checked("mViewEffect0"), std::vector<QString>{"mViewEffect01"});
    EXPECT_EQ(checked("mViewEffectSpeed_"), std::vector<QString>{"mViewEffectSpeed_2"});
    EXPECT_EQ(checked("mViewColorNum_"), std::vector<QString>{"mViewColorNum_0"});

    item("mViewEffect04")->trigger();
    EXPECT_EQ(fx().values().EqualizerType, 4);
    EXPECT_EQ(checked("mViewEffect0"), std::vector<QString>{"mViewEffect04"});
    item("mViewEffect04")->trigger(); // Qt would take the mark off; the panel keeps it
    EXPECT_EQ(checked("mViewEffect0"), std::vector<QString>{"mViewEffect04"});

    item("mViewEffectSpeed_0")->trigger();
    EXPECT_EQ(fx().intervalMs(), 40);
    EXPECT_EQ(fx().values().ESN, 0);
    EXPECT_EQ(checked("mViewEffectSpeed_"), std::vector<QString>{"mViewEffectSpeed_0"});

    item("mViewColorNum_3")->trigger();
    EXPECT_EQ(fx().values().EVar, 65280);
    EXPECT_EQ(checked("mViewColorNum_"), std::vector<QString>{"mViewColorNum_3"});
}

TEST_F(EffectBinding, AClickStepsTheEffectAndTheRightButtonOpensTheEffectMenuWithoutStepping)
{
    showWindow();
    QTest::mouseClick(area(), Qt::LeftButton);
    EXPECT_EQ(fx().values().EqualizerType, 2);
    EXPECT_EQ(checked("mViewEffect0"), std::vector<QString>{"mViewEffect02"});
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(area(), Qt::LeftButton);
    EXPECT_EQ(fx().values().EqualizerType, 1);
    EXPECT_EQ(fx().background(), QColor(Qt::white));

    QMenu *menu = w.form1.menus().menu(QStringLiteral("mViewEffectSet"));
    ASSERT_NE(menu, nullptr);
    QTest::mousePress(area(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_TRUE(menu->isVisible());
    QTest::mouseRelease(area(), Qt::RightButton, {}, QPoint(10, 10));
    menu->close();
    EXPECT_EQ(fx().values().EqualizerType, 1);
}

TEST_F(EffectBinding, AFrameRepaintsTheAreaAloneAndNothingWhileTheWindowIsMinimizedOrHidden)
{
    showWindow();
    {
        Paints cleared(area());
        item("mViewEffect02")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return cleared.count > 0; })) << "the cleared area was not shown";
    }
    Paints areaPaints(area()), framePaints(w.form1.face().picture(2)), facePaints(&w.form1.face());

    fx().tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return areaPaints.count > 0; })) << "the frame was not shown";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(areaPaints.count, 1);
    EXPECT_EQ(areaPaints.region, QRegion(area()->rect()));
    EXPECT_EQ(framePaints.count, 0);
    EXPECT_EQ(facePaints.count, 0);
    // What is painted is the frame: silence gives the dots on row 44.
    const QImage shown = area()->grab().toImage();
    EXPECT_EQ(shown.pixel(5, 44), QColor(255, 255, 0).rgb());
    EXPECT_EQ(shown.pixel(5, 43), QColor(0, 0, 0).rgb());

    for (auto hide : {+[](QWidget *f) { f->showMinimized(); }, +[](QWidget *f) { f->hide(); }}) {
        hide(&w.form1);
        QTest::qWait(50);
        areaPaints.reset();
        item("mViewEffect03")->trigger(); // cleared to black
        fx().tick();                      // and drawn again: the dots are back
        QTest::qWait(50);
        EXPECT_EQ(areaPaints.count, 0);
        EXPECT_EQ(fx().area().pixel(0, 44), QColor(255, 255, 0).rgb());
        w.form1.showNormal();
        QTest::qWait(50);
    }
}

// While the title scrolls, a new frame waits for the strip's next step and
// is painted in the same repaint; with the strip still it shows shortly.
TEST_F(EffectBinding, WhileTheTitleScrollsAFrameIsPaintedWithTheStripsNextStep)
{
    showWindow();
    {
        Paints cleared(area());
        item("mViewEffect02")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return cleared.count > 0; })) << "the cleared area was not shown";
    }
    Paints areaPaints(area()), stripPaints(w.form1.face().titleStrip());
    fx().tick(); // the dots on black: a new frame
    // Posted events (a repaint asked for) are delivered, timers are not: the
    // frame's fallback cannot come before the step however slow the machine.
    QCoreApplication::sendPostedEvents();
    const int beforeStep = areaPaints.count;
    w.player.titleScroll().ScrollTitleProc();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(beforeStep, 0);
    EXPECT_EQ(areaPaints.count, 1);
    EXPECT_EQ(stripPaints.count, 1);

    areaPaints.reset();
    item("mViewEffect03")->trigger(); // cleared: a new frame, no step follows
    ASSERT_TRUE(QTest::qWaitFor([&] { return areaPaints.count > 0; })) << "the frame was not shown";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(areaPaints.count, 1);
}

TEST(EffectBindingStart, StoredEffectSpeedAndSchemeAreWhatTheMenusAndTheTimerShow)
{
    uitest::Windows w;
    w.folder.write("Setting.ini",
                   "[LRD Option]\r\nEqualizerType=5\r\nESN=1\r\nENum=3\r\nERed=0\r\nEGreen=255\r\n"
                   "EBlue=0\r\nEVar=65280\r\n");
    ASSERT_EQ(w.startup.run(), player::Startup::Result::Running);
    EffectPanel &fx = w.program.effects;
    EXPECT_TRUE(fx.isRunning());
    EXPECT_EQ(fx.intervalMs(), 60);
    fx.stop();
    w.player.monitor().stop();
    auto on = [&](const char *name) {
        return w.form1.menus().action(QString::fromLatin1(name))->isChecked();
    };
    EXPECT_TRUE(on("mViewEffect05"));
    EXPECT_FALSE(on("mViewEffect01"));
    EXPECT_TRUE(on("mViewEffectSpeed_1"));
    EXPECT_FALSE(on("mViewEffectSpeed_2"));
    EXPECT_TRUE(on("mViewColorNum_3"));
    EXPECT_FALSE(on("mViewColorNum_0"));
    fx.tick();
    EXPECT_EQ(fx.area().pixel(0, 44), QColor(0, 255, 0).rgb()); // the stored dot colour
}

} // namespace
