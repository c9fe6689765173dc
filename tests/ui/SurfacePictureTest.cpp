// On Wayland the title strip's steps and the effect frames go to surfaces of
// the widgets' own (SurfacePicture), not through Qt's paint: what the
// compositor shows must be, pixel for pixel, the frame (each of its pixels a
// ratio x ratio block) and the strip's picture at ratio times its place. The
// tests start a headless weston of their own (the software renderer, which
// shows buffers as they are), run this same program on it on Qt's Wayland
// platform, and read the screen back through weston's screenshooter. Each
// runs at ratio 1, at ratio 2 by Qt's scale factor, and at ratio 2 by an
// output scale of 2. No Qt paint of the widgets runs during the steps.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

#include "AsUser.h"
#include "PictureChecks.h"
#include "WindowsFixture.h"
#include "effects/EffectPanel.h"
#include "player/TitleScroll.h"
#include "ui/EffectArea.h"
#include "ui/MainFace.h"
#include "ui/SurfacePicture.h"
#include "ui/TitleStrip.h"

namespace
{

using uitest::blocks;
using uitest::Paints;

struct Screen {
    const char *name;
    const char *qtScale; // QT_SCALE_FACTOR, or empty
    int outputScale;     // weston's
    int ratio;           // the device pixel ratio the window gets
};

void PrintTo(const Screen &s, std::ostream *out)
{
    *out << s.name;
}

class OnWayland : public ::testing::TestWithParam<Screen>
{
};

enum class Run { Here, Done, NoServer };

// In the offscreen run: a weston of its own for the child, which runs the
// test on it. In the child: the test body runs.
Run underWeston(const Screen &screen)
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return Run::Here;
    const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
    const QString shooter = QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter"));
    if (weston.isEmpty() || shooter.isEmpty()) {
        // Where the whole suite must run (CI), a missing compositor fails.
        EXPECT_FALSE(qEnvironmentVariableIntValue("LIRANDEL_REQUIRE_FIXTURES"))
            << "weston or weston-screenshooter is not installed";
        return Run::NoServer;
    }
    QTemporaryDir runtime;
    EXPECT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // No animation: a window shows at its size at once.
    QFile ini(runtime.filePath(QStringLiteral("weston.ini")));
    EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[core]\nidle-time=0\n[shell]\nanimation=none\nstartup-animation=none\nclose-animation=none\n"
              "focus-animation=none\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess server;
    server.setProcessEnvironment(env);
    // Its log goes to a file: a full pipe nobody reads would stop it.
    const QString log = runtime.filePath(QStringLiteral("weston.log"));
    server.setStandardOutputFile(log);
    server.setStandardErrorFile(log, QIODevice::Append);
    const int s = screen.outputScale;
    // --debug offers the screenshooter.
    server.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=test"),
                          QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                          QStringLiteral("--scale=%1").arg(s), QStringLiteral("--use-pixman"),
                          QStringLiteral("--debug"), QStringLiteral("--config=") + ini.fileName()});
    const QString socket = runtime.filePath(QStringLiteral("test"));
    const bool up = QTest::qWaitFor([&] { return QFile::exists(socket); }, 30000);
    const auto logText = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    EXPECT_TRUE(up) << "weston did not start:\n" << logText();
    if (up) {
        QProcess child;
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("test"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (*screen.qtScale)
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(screen.qtScale));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::runCurrentTestIn(child, QCoreApplication::applicationFilePath(), {},
                                      " on a headless weston");
        if (::testing::Test::HasFailure())
            std::printf("---- weston's log\n%s---- end of weston's log\n", logText().c_str());
    }
    server.terminate();
    if (!server.waitForFinished(10000))
        server.kill();
    server.waitForFinished(10000);
    return Run::Done;
}

#define LIRANDEL_RUN_ON_WAYLAND(screen)                                                                      \
    switch (underWeston(screen)) {                                                                           \
    case Run::Here:                                                                                          \
        break;                                                                                               \
    case Run::Done:                                                                                          \
        return;                                                                                              \
    case Run::NoServer:                                                                                      \
        GTEST_SKIP() << "weston is not installed";                                                           \
    }

// The whole output as the compositor shows it now, in its own pixels. The
// round trip first: every request so far has been handled.
QImage screenNow()
{
    EXPECT_TRUE(ui::SurfacePicture::settle());
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.setProcessChannelMode(QProcess::MergedChannels);
    shooter.start(QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter")), {});
    EXPECT_TRUE(shooter.waitForFinished(60000)) << "no screenshot";
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    EXPECT_EQ(shots.size(), 1) << shooter.readAll().toStdString();
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots[0])).convertToFormat(QImage::Format_RGB32);
}

// A screen that failed a check, kept for a look: where it was written.
std::string kept(const QImage &screen)
{
    const QString path = QDir::temp().filePath(QStringLiteral("lirandel-wayland-%1.png").arg(getpid()));
    return screen.save(path) ? " (the screen: " + path.toStdString() + ")" : std::string();
}

bool sameAt(const QImage &screen, const QImage &part, QPoint at)
{
    if (at.x() < 0 || at.y() < 0 || at.x() + part.width() > screen.width() ||
        at.y() + part.height() > screen.height())
        return false;
    for (int y = 0; y < part.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(screen.constScanLine(at.y() + y)) + at.x();
        const auto *b = reinterpret_cast<const QRgb *>(part.constScanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((a[x] & 0xffffff) != (b[x] & 0xffffff))
                return false;
    }
    return true;
}

// Every place of the screen that shows part exactly. A pixel of part unlike
// its first one is tried first: over a plain stretch of screen most places
// fail there at once.
std::vector<QPoint> placesOf(const QImage &screen, const QImage &part)
{
    QPoint anchor(0, 0);
    for (int y = 0; y < part.height() && anchor.isNull(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if ((part.pixel(x, y) & 0xffffff) != (part.pixel(0, 0) & 0xffffff)) {
                anchor = QPoint(x, y);
                break;
            }
    const QRgb want = part.pixel(anchor) & 0xffffff;
    std::vector<QPoint> found;
    for (int y = 0; y + part.height() <= screen.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(screen.constScanLine(y + anchor.y())) + anchor.x();
        for (int x = 0; x + part.width() <= screen.width(); ++x)
            if ((row[x] & 0xffffff) == want && sameAt(screen, part, QPoint(x, y)))
                found.push_back(QPoint(x, y));
    }
    return found;
}

struct Shown {
    uitest::Windows w;
    ui::EffectArea *area = nullptr;
    ui::TitleStrip *strip = nullptr;
    std::unique_ptr<Paints> areaPaints, stripPaints;

    void start(int ratio)
    {
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
        w.program.effects.stop(); // the frames come from the test alone
        const QString tone = w.folder.file(QStringLiteral("Tone.wav"));
        ASSERT_TRUE(uitest::writeToneWav(tone, 30));
        w.form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
        ASSERT_TRUE(ui::SurfacePicture::available()) << "no sub-surfaces or viewports";
        area = w.form1.face().effectArea();
        strip = w.form1.face().titleStrip();
        ASSERT_EQ(area->devicePixelRatioF(), ratio);
        ASSERT_FALSE(area->internalWinId()) << "Qt paints the widget into the window's own surface";
        areaPaints = std::make_unique<Paints>(area);
        stripPaints = std::make_unique<Paints>(strip);
        w.program.player.state().CurrentTrackPath = tone;
        w.program.player.OpenTrack();
        player::MainDisplay &d = w.program.player.display();
        d.setLabel(14, QStringLiteral("An Artist & Co"));
        d.setArtistLeft(d.textWidth(16) + player::MainDisplay::ArtistGap);
        d.setStripWidth(d.textWidth(14) + d.textWidth(16) + player::MainDisplay::ArtistGap);
        // Qt's paint of the new texts is done before the counting starts.
        ASSERT_TRUE(QTest::qWaitFor([this] { return stripPaints->count > 0; }, 30000));
        ASSERT_NO_FATAL_FAILURE(placeSurfaces());
    }

    // The first step and frame on a window's surface place the widgets' own
    // surfaces: Qt paints those once (its commit of the window puts them in
    // place). From then on Qt paints neither widget.
    void placeSurfaces()
    {
        w.program.player.titleScroll().ScrollTitleProc();
        area->showNow();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return areaPaints->count > 0 && stripPaints->count > 0; }, 30000));
        stripPaints->count = areaPaints->count = 0;
    }

    // Where the area stands on the screen: the one place that shows its frame
    // (on effect 1).
    QPoint areaOn(const QImage &screen, int ratio)
    {
        const std::vector<QPoint> at = placesOf(screen, blocks(w.program.effects.area(), ratio));
        EXPECT_EQ(at.size(), 1u) << "the frame is not on the screen once" << kept(screen);
        return at.empty() ? QPoint(-1, -1) : at[0];
    }
};

// The effect frames on the area's own surface are the panel's image, each
// pixel a ratio x ratio block, with no Qt paint of the area.
TEST_P(OnWayland, AnEffectFrameIsThePanelsImageInBlocksOfTheRatio)
{
    LIRANDEL_RUN_ON_WAYLAND(GetParam());
    const int ratio = GetParam().ratio;
    Shown s;
    ASSERT_NO_FATAL_FAILURE(s.start(ratio));
    effects::EffectPanel &fx = s.w.program.effects;
    // Effect 1 on silence (a line on white, in the area's frame) is found on
    // the screen once: the area's place. Effect 2's black, with its rows of
    // dots, would also match a few pixels aside over a black border.
    QPoint home(-1, -1);
    for (int effect : {1, 2, 1}) {
        SCOPED_TRACE(effect);
        fx.mViewEffect(effect);
        for (int i = 0; i < 5; ++i)
            fx.tick();
        s.area->showNow();
        const QImage screen = screenNow();
        if (home == QPoint(-1, -1)) {
            home = s.areaOn(screen, ratio);
            ASSERT_NE(home, QPoint(-1, -1));
        }
        EXPECT_TRUE(sameAt(screen, blocks(fx.area(), ratio), home)) << kept(screen);
        if (effect == 2) { // silence: the dots of row 44, as blocks
            EXPECT_EQ(screen.pixel(home + QPoint(5 * ratio, 44 * ratio)), QColor(255, 255, 0).rgb());
        }
    }
    EXPECT_EQ(s.areaPaints->count, 0) << "the frames were Qt's paints, not the area's surface";
}

// The strip's steps on its own surface: after each, the screen shows the
// strip's full-resolution picture at ratio times the place the display record
// gives it, black beside it, with no Qt paint of the strip. A new text shows
// at once, and the steps go on with it, as they do after the window was
// hidden and shown again.
TEST_P(OnWayland, TheStripsStepsShowItsPictureAtRatioTimesThePlace)
{
    LIRANDEL_RUN_ON_WAYLAND(GetParam());
    const int ratio = GetParam().ratio;
    Shown s;
    ASSERT_NO_FATAL_FAILURE(s.start(ratio));
    effects::EffectPanel &fx = s.w.program.effects;
    fx.mViewEffect(1); // its frame is found on the screen once
    fx.tick();
    s.area->showNow();
    player::MainDisplay &d = s.w.program.player.display();
    player::TitleScroll &scroll = s.w.program.player.titleScroll();
    // The strip's place on the screen, from the area's.
    const QPoint apart = s.strip->mapTo(&s.w.form1, QPoint(0, 0)) - s.area->mapTo(&s.w.form1, QPoint(0, 0));
    const auto expected = [&] {
        QImage picture = s.strip->image();
        EXPECT_EQ(picture.size(), QSize(s.strip->stripWidth(), s.strip->height()) * ratio)
            << "text at full resolution";
        picture.setDevicePixelRatio(1); // placed pixel for pixel below
        QImage e(s.strip->size() * ratio, QImage::Format_RGB32);
        e.fill(Qt::black);
        QPainter p(&e);
        p.drawImage(QPoint(ratio * s.strip->stripLeft(), 0), picture);
        return e;
    };
    // The lit pixels of the strip's middle row; -1 when the area is not found.
    const auto check = [&]() -> int {
        const QImage screen = screenNow();
        const QPoint area = s.areaOn(screen, ratio);
        if (area == QPoint(-1, -1))
            return -1;
        const QImage e = expected();
        EXPECT_TRUE(sameAt(screen, e, area + apart * ratio))
            << "at " << s.strip->stripLeft() << ": the screen shows something else than the strip's picture"
            << kept(screen);
        int lit = 0;
        for (int x = 0; x < e.width(); ++x)
            lit += qGray(e.pixel(x, e.height() / 2)) > 60;
        return lit;
    };
    // Steps from the strip's start, past the left edge, the jump back in from
    // the right, and on again.
    int compared = 0, lit = 0;
    const int steps = d.record().stripLeft + d.record().stripWidth + 8;
    for (int i = 0; i < steps; ++i) {
        scroll.ScrollTitleProc();
        ASSERT_EQ(s.strip->stripLeft(), d.record().stripLeft);
        if (i % 47 != 0 && i != steps - 1)
            continue;
        SCOPED_TRACE(d.record().stripLeft);
        const int n = check();
        ASSERT_GE(n, 0);
        lit += n;
        ++compared;
    }
    EXPECT_EQ(s.stripPaints->count, 0) << "the steps were Qt's paints, not the strip's surface";
    EXPECT_GT(compared, 3);
    EXPECT_GT(lit, 20); // the text was there, not a black band
    // A new text: Qt paints it once, and its paint reaches the surface too.
    d.setLabel(16, QStringLiteral("別のタイトル"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.stripPaints->count > 0; }, 30000));
    EXPECT_GT(check(), 0);
    scroll.ScrollTitleProc();
    EXPECT_GT(check(), 0);
    // Hidden and shown again (to the tray and back), the window has a new
    // surface of Qt's: the steps hang from it, not from the old one.
    s.w.form1.hide();
    s.w.form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.w.form1));
    ASSERT_NO_FATAL_FAILURE(s.placeSurfaces());
    for (int i = 0; i < 3; ++i)
        scroll.ScrollTitleProc();
    s.area->showNow();
    EXPECT_GT(check(), 0);
    EXPECT_EQ(s.stripPaints->count + s.areaPaints->count, 0) << "Qt's paints after the window came back";
}

INSTANTIATE_TEST_SUITE_P(Screens, OnWayland,
                         ::testing::Values(Screen{"Ratio1", "", 1, 1}, Screen{"QtScale2", "2", 1, 2},
                                           Screen{"OutputScale2", "", 2, 2}),
                         [](const ::testing::TestParamInfo<Screen> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
