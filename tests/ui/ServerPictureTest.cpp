// On X11 the title strip's steps and the effect frames are drawn by the X
// server (ServerPicture), not by Qt: what the server shows must be, pixel for
// pixel, what the widgets paint themselves. The tests run the real windows on
// a virtual X server: from the offscreen run they start this same program
// under xvfb-run on the X platform and pass or fail with it. The steps are
// the server's alone: no Qt paint event runs during them (they would pass
// on Qt's paint as well), and on a 16-bit screen, where the server cannot
// take the pictures as they are, the widgets paint the same pixels themselves.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "AsUser.h"
#include "PictureChecks.h"
#include "WindowsFixture.h"
#include "effects/EffectPanel.h"
#include "player/TitleScroll.h"
#include "ui/EffectArea.h"
#include "ui/MainFace.h"
#include "ui/ServerPicture.h"
#include "ui/TitleStrip.h"

#include <xcb/xcb.h>

namespace
{

using uitest::blocks;
using uitest::Paints;

enum class Run {
    Here,     // the child on the X platform: the test body runs
    Done,     // the parent: the child's verdict has been recorded
    NoServer, // no virtual X server to run in
};

// The child runs on a screen of depth bits, at a device pixel ratio of scale
// (QT_SCALE_FACTOR; 1 when empty).
Run underX(int depth = 24, const QString &scale = {})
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
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Room for the windows at twice their size.
    const QString screen = scale.isEmpty() ? QStringLiteral("1024x768") : QStringLiteral("2048x1536");
    testsupport::runCurrentTestIn(child, xvfb,
                                  {QStringLiteral("-a"), QStringLiteral("-s"),
                                   QStringLiteral("-screen 0 %1x%2").arg(screen).arg(depth),
                                   QCoreApplication::applicationFilePath()},
                                  " on a virtual X server (xvfb-run)");
    return Run::Done;
}

#define LIRANDEL_RUN_UNDER_X(...)                                                                            \
    switch (underX(__VA_ARGS__)) {                                                                           \
    case Run::Here:                                                                                          \
        break;                                                                                               \
    case Run::Done:                                                                                          \
        return;                                                                                              \
    case Run::NoServer:                                                                                      \
        GTEST_SKIP() << "xvfb-run is not installed";                                                         \
    }

xcb_connection_t *x11()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Waits until every event the X server sent before now has been handled: a
// message of our own goes to the widget's window behind whatever the requests
// so far caused (exposes among them), and the server keeps their order.
class XSettle : public QAbstractNativeEventFilter
{
  public:
    explicit XSettle(QWidget *w) : window(xcb_window_t(w->winId()))
    {
        const char name[] = "LIRANDEL_TEST_SETTLE";
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(x11(), xcb_intern_atom(x11(), 0, sizeof name - 1, name), nullptr);
        atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        qApp->installNativeEventFilter(this);
    }
    ~XSettle() override { qApp->removeNativeEventFilter(this); }

    bool settle()
    {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = atom;
        m.data.data32[0] = ++sent;
        xcb_send_event(x11(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&m));
        xcb_flush(x11());
        // The events before it are handled in the same pass of the event loop.
        return QTest::qWaitFor([this] { return seen == sent; }, 30000);
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *e = static_cast<xcb_generic_event_t *>(message);
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
            if (m->window == window && m->type == atom)
                seen = m->data.data32[0];
        }
        return false;
    }

  private:
    xcb_window_t window;
    xcb_atom_t atom = XCB_ATOM_NONE;
    uint32_t sent = 0, seen = 0;
};

// Has the server expose the whole of the widget's window (its contents stay as
// they are: Qt's windows have no background) and waits until Qt has answered.
void exposeOnServer(QWidget *w, XSettle &x)
{
    xcb_clear_area(x11(), 1, xcb_window_t(w->winId()), 0, 0, 0, 0);
    ASSERT_TRUE(x.settle());
}

// What the X server shows in the widget's own window. The grab is a request
// behind every one the program sent, so the server answers with their result.
QImage onServer(QWidget *w)
{
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// What the widget paints itself (a paint event of its own, not counted).
QImage painted(QWidget *w, Paints &paints)
{
    const int before = paints.count;
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    paints.count = before;
    return img;
}

// The pixels of a and b that differ by more than tolerance in a channel; -1
// when the sizes differ.
int differing(const QImage &a, const QImage &b, int tolerance = 0)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                 std::abs(qBlue(p) - qBlue(q)) > tolerance;
        }
    return n;
}

// The strip shown with a title and an artist that scroll, every exposure of
// the first show handled.
struct StripRun {
    uitest::Windows w;
    ui::TitleStrip *strip = nullptr;
    std::unique_ptr<XSettle> x;
    std::unique_ptr<Paints> paints;

    void start()
    {
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
        const QString tone = w.folder.file(QStringLiteral("Tone.wav"));
        ASSERT_TRUE(uitest::writeToneWav(tone, 30));
        w.form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
        strip = w.form1.face().titleStrip();
        ASSERT_TRUE(strip->internalWinId()) << "the strip has a window of its own";
        w.program.player.state().CurrentTrackPath = tone;
        w.program.player.OpenTrack();
        player::MainDisplay &d = w.program.player.display();
        d.setLabel(14, QStringLiteral("An Artist & Co"));
        d.setArtistLeft(d.textWidth(16) + player::MainDisplay::ArtistGap);
        d.setStripWidth(d.textWidth(14) + d.textWidth(16) + player::MainDisplay::ArtistGap);
        x = std::make_unique<XSettle>(strip);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip->windowHandle()));
        ASSERT_TRUE(x->settle());
        paints = std::make_unique<Paints>(strip);
    }
};

TEST(ServerPicture, TheStripsStepsOnTheServerAreWhatTheStripPaints)
{
    LIRANDEL_RUN_UNDER_X();
    StripRun r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    ASSERT_TRUE(ui::ServerPicture::available());
    player::MainDisplay &d = r.w.program.player.display();
    player::TitleScroll &scroll = r.w.program.player.titleScroll();
    // Steps from the strip's start, past the left edge, the jump back in from
    // the right, and on again; each compared as the server shows it.
    int compared = 0, lit = 0;
    const int steps = d.record().stripLeft + d.record().stripWidth + 8;
    for (int i = 0; i < steps; ++i) {
        scroll.ScrollTitleProc();
        if (i % 23 != 0 && i != steps - 1)
            continue;
        SCOPED_TRACE(d.record().stripLeft);
        const QImage shown = onServer(r.strip);
        ASSERT_EQ(differing(shown, painted(r.strip, *r.paints)), 0);
        for (int x = 0; x < shown.width(); ++x)
            lit += qGray(shown.pixel(x, shown.height() / 2)) > 60;
        ++compared;
    }
    ASSERT_TRUE(r.x->settle());
    EXPECT_EQ(r.paints->count, 0) << "the steps were Qt's paints, not the server's copies";
    EXPECT_GT(compared, 5);
    EXPECT_GT(lit, 20); // the text was there, not a black band
    // An exposure (a window that covered the strip goes away) shows the strip
    // where it stands, not where Qt last painted it.
    ASSERT_NO_FATAL_FAILURE(exposeOnServer(r.strip, *r.x));
    EXPECT_EQ(differing(onServer(r.strip), painted(r.strip, *r.paints)), 0);
    // A new text reaches the server: Qt paints it once, the steps go on with it.
    d.setLabel(16, QStringLiteral("別のタイトル"));
    QApplication::processEvents();
    scroll.ScrollTitleProc();
    const QImage shown = onServer(r.strip);
    EXPECT_EQ(differing(shown, painted(r.strip, *r.paints)), 0);
}

// The effect area shown on spectrum with its frames from the timer held, every
// exposure of the first show handled.
struct AreaRun {
    uitest::Windows w;
    ui::EffectArea *area = nullptr;
    std::unique_ptr<XSettle> x;
    std::unique_ptr<Paints> paints;

    void start()
    {
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
        w.program.effects.stop(); // the frames come from the test alone
        w.form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
        area = w.form1.face().effectArea();
        ASSERT_TRUE(area->internalWinId());
        x = std::make_unique<XSettle>(area);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(area->windowHandle()));
        ASSERT_TRUE(x->settle());
        paints = std::make_unique<Paints>(area);
    }
};

TEST(ServerPicture, AnEffectFrameOnTheServerIsThePanelsImage)
{
    LIRANDEL_RUN_UNDER_X();
    AreaRun r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    effects::EffectPanel &fx = r.w.program.effects;
    // The area was painted white at its first show; the frame is put on the
    // server only.
    fx.mViewEffect(2);
    fx.tick();
    r.area->showNow();
    const QImage shown = onServer(r.area);
    EXPECT_EQ(differing(shown, fx.area()), 0);
    EXPECT_EQ(shown.pixel(5, 44), QColor(255, 255, 0).rgb()); // silence: the dots on row 44
    EXPECT_EQ(r.paints->count, 0) << "the frame was Qt's paint, not the server's";
    // An exposure shows the frame that stands, not the white Qt last painted:
    // with nothing playing no new frame would come to mend it.
    ASSERT_NO_FATAL_FAILURE(exposeOnServer(r.area, *r.x));
    const QImage exposed = onServer(r.area);
    EXPECT_EQ(differing(exposed, fx.area()), 0);
    EXPECT_EQ(exposed.pixel(5, 44), QColor(255, 255, 0).rgb());
}

// At a device pixel ratio of 2 the server still draws the frames: each of the
// panel's pixels is a crisp 2 x 2 block, as Qt's own paint of the area shows
// it, and an exposure keeps the frame.
TEST(ServerPicture, AtRatio2AnEffectFrameIsTheRatio1FrameIn2x2Blocks)
{
    LIRANDEL_RUN_UNDER_X(24, QStringLiteral("2"));
    AreaRun r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    ASSERT_EQ(r.area->devicePixelRatioF(), 2.0);
    effects::EffectPanel &fx = r.w.program.effects;
    for (int effect : {1, 2}) {
        SCOPED_TRACE(effect);
        fx.mViewEffect(effect);
        for (int i = 0; i < 5; ++i)
            fx.tick();
        r.area->showNow();
        const QImage expected = blocks(fx.area(), 2);
        ASSERT_EQ(expected.size(), r.area->size() * 2);
        const QImage shown = onServer(r.area);
        EXPECT_EQ(differing(shown, expected), 0);
        EXPECT_EQ(r.paints->count, 0) << "the frame was Qt's paint, not the server's";
        EXPECT_EQ(differing(painted(r.area, *r.paints), expected), 0) << "Qt paints the same blocks";
    }
    // Silence on effect 2: the dots of row 44 are rows 88 and 89.
    const QImage shown = onServer(r.area);
    EXPECT_EQ(shown.pixel(10, 88), QColor(255, 255, 0).rgb());
    EXPECT_EQ(shown.pixel(11, 89), QColor(255, 255, 0).rgb());
    ASSERT_NO_FATAL_FAILURE(exposeOnServer(r.area, *r.x));
    EXPECT_EQ(differing(onServer(r.area), blocks(fx.area(), 2)), 0);
}

// At ratio 2 the strip's steps are the server's copies as well: after each
// step it shows its full-resolution picture at twice the place the display
// record gives it (the place of ratio 1 scaled by 2), black beside it, as the
// strip paints itself.
TEST(ServerPicture, AtRatio2TheStripsStepsAreItsPictureAtTwiceThePlace)
{
    LIRANDEL_RUN_UNDER_X(24, QStringLiteral("2"));
    StripRun r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    ASSERT_EQ(r.strip->devicePixelRatioF(), 2.0);
    player::MainDisplay &d = r.w.program.player.display();
    player::TitleScroll &scroll = r.w.program.player.titleScroll();
    QImage picture = r.strip->image();
    ASSERT_EQ(picture.size(), QSize(r.strip->stripWidth(), r.strip->height()) * 2)
        << "text at full resolution";
    picture.setDevicePixelRatio(1); // placed pixel for pixel below
    int compared = 0;
    const int steps = d.record().stripLeft + d.record().stripWidth + 8;
    for (int i = 0; i < steps; ++i) {
        scroll.ScrollTitleProc();
        if (i % 23 != 0 && i != steps - 1)
            continue;
        const int left = d.record().stripLeft;
        SCOPED_TRACE(left);
        ASSERT_EQ(r.strip->stripLeft(), left);
        QImage expected(r.strip->size() * 2, QImage::Format_RGB32);
        expected.fill(Qt::black);
        {
            QPainter p(&expected);
            p.drawImage(QPoint(2 * left, 0), picture);
        }
        const QImage shown = onServer(r.strip);
        ASSERT_EQ(differing(shown, expected), 0);
        ASSERT_EQ(differing(shown, painted(r.strip, *r.paints)), 0);
        ++compared;
    }
    ASSERT_TRUE(r.x->settle());
    EXPECT_EQ(r.paints->count, 0) << "the steps were Qt's paints, not the server's copies";
    EXPECT_GT(compared, 5);
    ASSERT_NO_FATAL_FAILURE(exposeOnServer(r.strip, *r.x));
    EXPECT_EQ(differing(onServer(r.strip), painted(r.strip, *r.paints)), 0);
}

// On a 16-bit screen the server's pixels are not Format_RGB32's: the widgets
// paint every step and frame themselves, with the same pixels (within what 16
// bits hold).
TEST(ServerPicture, OnA16BitScreenTheWidgetsPaintTheStepsThemselves)
{
    LIRANDEL_RUN_UNDER_X(16);
    constexpr int Rgb565 = 8; // the largest step of a 5-bit channel
    {
        AreaRun r;
        ASSERT_NO_FATAL_FAILURE(r.start());
        ui::ServerPicture probe(r.area);
        EXPECT_FALSE(probe.put(r.w.program.effects.area())) << "a 16-bit window taken as RGB32";
        effects::EffectPanel &fx = r.w.program.effects;
        fx.mViewEffect(2);
        fx.tick();
        r.area->showNow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.paints->count > 0; }, 30000)) << "no paint of the frame";
        const QImage shown = onServer(r.area);
        EXPECT_EQ(differing(shown, fx.area(), Rgb565), 0);
        EXPECT_EQ(shown.pixel(5, 44), QColor(255, 255, 0).rgb());
    }
    StripRun r;
    ASSERT_NO_FATAL_FAILURE(r.start());
    player::TitleScroll &scroll = r.w.program.player.titleScroll();
    for (int i = 0; i < 30; ++i)
        scroll.ScrollTitleProc();
    EXPECT_GE(r.paints->count, 30) << "each step is painted by the strip itself";
    EXPECT_EQ(differing(onServer(r.strip), painted(r.strip, *r.paints), Rgb565), 0);
}

} // namespace
