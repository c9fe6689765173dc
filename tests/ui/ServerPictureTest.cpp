// On X11 the title strip's steps and the effect frames are drawn by the X
// server (ServerPicture), not by Qt: what the server shows must be, pixel for
// pixel, what the widgets paint themselves. The tests run the real windows on
// a virtual X server: from the offscreen run they start this same program
// under xvfb-run on the X platform and pass or fail with it.
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include "AsUser.h"
#include "WindowsFixture.h"
#include "effects/EffectPanel.h"
#include "player/TitleScroll.h"
#include "ui/EffectArea.h"
#include "ui/MainFace.h"
#include "ui/ServerPicture.h"
#include "ui/TitleStrip.h"

namespace
{

using uitest::Windows;

enum class Run {
    Here,     // the child on the X platform: the test body runs
    Done,     // the parent: the child's verdict has been recorded
    NoServer, // no virtual X server to run in
};

Run underX()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return Run::Here;
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) {
        // Where the whole suite must run (CI), a missing server fails.
        EXPECT_FALSE(qEnvironmentVariableIntValue("LIRANDEL_REQUIRE_FIXTURES"))
            << "xvfb-run is not installed";
        return Run::NoServer;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    testsupport::runCurrentTestIn(child, xvfb,
                                  {QStringLiteral("-a"), QStringLiteral("-s"),
                                   QStringLiteral("-screen 0 1024x768x24"),
                                   QCoreApplication::applicationFilePath()},
                                  " on a virtual X server (xvfb-run)");
    return Run::Done;
}

#define LIRANDEL_RUN_UNDER_X()                                                                               \
    switch (underX()) {                                                                                      \
    case Run::Here:                                                                                          \
        break;                                                                                               \
    case Run::Done:                                                                                          \
        return;                                                                                              \
    case Run::NoServer:                                                                                      \
        GTEST_SKIP() << "xvfb-run is not installed";                                                         \
    }

// What the X server shows in the widget's own window.
QImage onServer(QWidget *w)
{
    QApplication::processEvents();
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the widget paints itself.
QImage painted(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int differing(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(ServerPicture, TheStripsStepsOnTheServerAreWhatTheStripPaints)
{
    LIRANDEL_RUN_UNDER_X();
    Windows w;
    ASSERT_EQ(w.start(), player::Startup::Result::Running);
    const QString tone = w.folder.file(QStringLiteral("Tone.wav"));
    ASSERT_TRUE(uitest::writeToneWav(tone, 30));
    w.form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
    ASSERT_TRUE(ui::ServerPicture::available());
    ui::TitleStrip *strip = w.form1.face().titleStrip();
    ASSERT_TRUE(strip->internalWinId()) << "the strip has a window of its own";
    w.program.player.state().CurrentTrackPath = tone;
    w.program.player.OpenTrack();
    player::MainDisplay &d = w.program.player.display();
    d.setLabel(14, QStringLiteral("An Artist & Co"));
    d.setArtistLeft(d.textWidth(16) + player::MainDisplay::ArtistGap);
    d.setStripWidth(d.textWidth(14) + d.textWidth(16) + player::MainDisplay::ArtistGap);
    QTest::qWait(50);

    player::TitleScroll &scroll = w.program.player.titleScroll();
    // Steps from the strip's start, past the left edge, the jump back in from
    // the right, and on again; each compared as the server shows it.
    int compared = 0, lit = 0;
    const int steps = d.record().stripLeft + d.record().stripWidth + 8;
    for (int i = 0; i < steps; ++i) {
        scroll.ScrollTitleProc();
        if (i % 23 != 0 && i != steps - 1)
            continue;
        SCOPED_TRACE(d.record().stripLeft);
        const QImage shown = onServer(strip);
        ASSERT_EQ(differing(shown, painted(strip)), 0);
        for (int x = 0; x < shown.width(); ++x)
            lit += qGray(shown.pixel(x, shown.height() / 2)) > 60;
        ++compared;
    }
    EXPECT_GT(compared, 5);
    EXPECT_GT(lit, 20); // the text was there, not a black band
    // A new text reaches the server: Qt paints it once, the steps go on with it.
    d.setLabel(16, QStringLiteral("別のタイトル"));
    QApplication::processEvents();
    scroll.ScrollTitleProc();
    const QImage shown = onServer(strip);
    EXPECT_EQ(differing(shown, painted(strip)), 0);
}

TEST(ServerPicture, AnEffectFrameOnTheServerIsThePanelsImage)
{
    LIRANDEL_RUN_UNDER_X();
    Windows w;
    ASSERT_EQ(w.start(), player::Startup::Result::Running);
    w.form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
    ui::EffectArea *area = w.form1.face().effectArea();
    ASSERT_TRUE(area->internalWinId());
    effects::EffectPanel &fx = w.program.effects;
    fx.mViewEffect(2);
    fx.tick();
    area->showNow();
    const QImage shown = onServer(area);
    EXPECT_EQ(differing(shown, fx.area()), 0);
    EXPECT_EQ(shown.pixel(5, 44), QColor(255, 255, 0).rgb()); // silence: the dots on row 44
}

} // namespace
