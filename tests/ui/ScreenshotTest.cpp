// The real program under a virtual X server, as a person sees it:
// scripts/screenshot does the work (one run for the whole suite) and these
// tests read its findings: the main window playing a tone has the layout's
// size and its effect area shows the tone's wave, and with xdotool, after a
// click on the area, its spectrum; Ctrl+S shows the Song List over it, and
// without its engine the program shows its box and ends with an error after OK;
// Ctrl+P and Ctrl+T show the Properties dialog and the tag editor at their
// sizes; Ctrl+A and Yes show the Save-As dialog; the Help menu shows the
// version window, and the help page lies beside the program.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "TestSupport.h"

namespace
{

class Screenshot : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty()) {
            skipped = "xvfb-run is not installed";
            return;
        }
        const QString bin = testsupport::binDir();
        if (!QFileInfo::exists(QDir(bin).filePath(QStringLiteral("lirandel")))) {
            skipped = "the program is not built in " + bin.toStdString();
            return;
        }
        haveXdotool = !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
        // Under ctest the script has run once for the whole pass (the ScreenshotPass
        // fixture); a test binary run by hand runs it itself.
        const QString pass = qEnvironmentVariable("LIRANDEL_SCREENSHOT_PASS");
        if (!pass.isEmpty()) {
            outDir = pass;
            QFile code(QDir(pass).filePath(QStringLiteral("exit-code")));
            QFile output(QDir(pass).filePath(QStringLiteral("log")));
            finished = code.open(QIODevice::ReadOnly);
            exitCode = finished ? code.readAll().trimmed().toInt(&finished) : -1;
            log = output.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(output.readAll())
                                                   : QStringLiteral("no log in ") + pass;
            if (!finished)
                log = QStringLiteral("the screenshot pass in %1 did not finish\n").arg(pass) + log;
            return;
        }
        out = std::make_unique<QTemporaryDir>();
        outDir = out->path();
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LIRANDEL_BIN"), bin);
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the real X platform, not the tests' offscreen one
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral(LIRANDEL_SOURCE_DIR "/scripts/screenshot"), {outDir});
        finished = run.waitForFinished(180000);
        exitCode = run.exitCode();
        log = QString::fromLocal8Bit(run.readAll());
    }
    static void TearDownTestSuite() { out.reset(); }

    void SetUp() override
    {
        if (!skipped.empty())
            GTEST_SKIP() << skipped;
        ASSERT_TRUE(finished) << log.toStdString();
    }
    static QImage shot(const char *name) { return QImage(QDir(outDir).filePath(QString::fromLatin1(name))); }

    static inline std::string skipped;
    static inline bool haveXdotool = false;
    static inline std::unique_ptr<QTemporaryDir> out;
    static inline QString outDir;
    static inline bool finished = false;
    static inline int exitCode = -1;
    static inline QString log;
};

// The window's size as the X server gives it, from the script's line
// "<what> WxH"; an empty size when the line is missing.
QSize reportedSize(const QString &log, const QString &what)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QRegularExpression::escape(what) + QStringLiteral(" (\\d+)x(\\d+)")).match(log);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

TEST_F(Screenshot, RealProgramPlaysWithAMainWindowOfTheLayoutsSize)
{
    EXPECT_EQ(exitCode, 0) << log.toStdString();
    const QSize window = reportedSize(log, QStringLiteral("main window"));
    EXPECT_EQ(window.width(), 426) << log.toStdString();
    EXPECT_GE(window.height(), 180 + 16) << "the face under a menu bar";
    EXPECT_LE(window.height(), 180 + 40) << "the face under a menu bar";
    EXPECT_EQ(shot("main-window.png").size(), window) << "the window's own picture";

    // A few pixels of the face (below the menu bar) that the layout fixes.
    const QImage face = shot("face.png");
    ASSERT_EQ(face.size(), QSize(426, 180));
    struct Pixel {
        QPoint at;
        QColor colour;
        const char *what;
    } pixels[] = {{{258, 10}, Qt::white, "the effect picture Picture4's ground, above the waveform"},
                  {{230, 48}, QColor(192, 255, 255), "the seek bar Picture5 right of its line"},
                  {{245, 12}, Qt::black, "the time panel Picture1"},
                  {{200, 104}, QColor(96, 100, 112), "the separator's shadow Line3"},
                  {{200, 105}, QColor(230, 234, 242), "the separator's highlight Line4"}};
    for (const Pixel &p : pixels)
        EXPECT_EQ(face.pixelColor(p.at).name().toStdString(), p.colour.name().toStdString()) << p.what;
    int pink = 0;
    for (int y = 100; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            pink += face.pixelColor(x, y) == QColor(255, 150, 200);
    EXPECT_GT(pink, 10) << "the title Label16 \"Test Tone\" in its pink";
}

// Picture4 as the person sees it while the tone plays.
struct AreaCount {
    int white = 0, black = 0, blue = 0, rowsWithBlue = 0, litAboveBottom = 0, litBottom = 0;
};
AreaCount countArea(const QImage &img)
{
    AreaCount c;
    for (int y = 0; y < img.height(); ++y) {
        bool blueHere = false;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y) & 0xffffff;
            c.white += p == 0xffffff;
            c.black += p == 0;
            if (p == 0x0000ff) {
                ++c.blue;
                blueHere = true;
            }
            if (p != 0)
                ++(y == 44 ? c.litBottom : c.litAboveBottom);
        }
        c.rowsWithBlue += blueHere;
    }
    return c;
}

TEST_F(Screenshot, TheEffectAreaShowsTheWaveOfThePlayingToneOnWhite)
{
    const QImage img = shot("effect1.png");
    ASSERT_EQ(img.size(), QSize(118, 45)) << log.toStdString();
    const AreaCount c = countArea(img);
    EXPECT_GT(c.white, 118 * 45 * 3 / 4);
    EXPECT_GE(c.blue, 117);       // one line across the area
    EXPECT_GT(c.rowsWithBlue, 6); // and not a flat one: the tone's wave
    EXPECT_EQ(c.white + c.blue, 118 * 45);
}

TEST_F(Screenshot, AClickOnTheEffectAreaShowsTheSpectrumOfThePlayingToneOnBlack)
{
    if (!haveXdotool)
        GTEST_SKIP() << "xdotool is not installed";
    const QImage img = shot("effect2.png");
    ASSERT_EQ(img.size(), QSize(118, 45)) << log.toStdString();
    const AreaCount c = countArea(img);
    EXPECT_EQ(c.litBottom, 118);      // every column has its bottom row
    EXPECT_GT(c.litAboveBottom, 100); // the tone's bars stand above it
    EXPECT_GT(c.black, 118 * 45 / 2);
}

TEST_F(Screenshot, CtrlSShowsTheSongListOverTheMainWindow)
{
    if (!haveXdotool)
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_EQ(reportedSize(log, QStringLiteral("song list")), QSize(305, 386)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("over the main window"))) << log.toStdString();
    const QImage list = shot("songlist-window.png");
    EXPECT_EQ(list.size(), QSize(305, 386)) << "the window's own picture";
    const QImage main = shot("main-window.png");
    ASSERT_FALSE(main.isNull());
    EXPECT_NE(list.copy(0, 0, std::min(list.width(), main.width()), std::min(list.height(), main.height())),
              main.copy(0, 0, std::min(list.width(), main.width()), std::min(list.height(), main.height())))
        << "the Song List's picture is not the main window's";
}

TEST_F(Screenshot, HelpMenuShowsTheVersionWindowAndTheHelpPageLiesBesideTheProgram)
{
    if (!haveXdotool)
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_TRUE(log.contains(QStringLiteral("version window 234x122"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("help page beside the program"))) << log.toStdString();
    EXPECT_EQ(shot("version.png").size(), QSize(1024, 768));
}

TEST_F(Screenshot, CtrlPAndCtrlTShowThePropertiesDialogAndTheTagEditor)
{
    if (!haveXdotool)
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_TRUE(log.contains(QStringLiteral("properties dialog 274x446"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("tag editor 298x169"))) << log.toStdString();
    EXPECT_EQ(shot("properties.png").size(), QSize(1024, 768));
    EXPECT_EQ(shot("tag-editor.png").size(), QSize(1024, 768));
}

TEST_F(Screenshot, CtrlAAsksThenShowsTheSaveAsDialog)
{
    if (!haveXdotool)
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_TRUE(log.contains(QStringLiteral("save-as dialog after Ctrl+A"))) << log.toStdString();
    EXPECT_EQ(shot("saveas.png").size(), QSize(1024, 768));
}

TEST_F(Screenshot, CtrlEEncodesThePlayingToneInAProgressWindow)
{
    if (!haveXdotool)
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_TRUE(log.contains(QStringLiteral("conversion progress window 440x164"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Ctrl+E encoded the playing tone"))) << log.toStdString();
    EXPECT_EQ(shot("convert.png").size(), QSize(1024, 768));
}

TEST_F(Screenshot, WithoutItsEngineTheProgramShowsItsBoxAndEndsWithAnErrorAfterOk)
{
    if (!haveXdotool)
        GTEST_SKIP() << "xdotool is not installed";
    EXPECT_TRUE(log.contains(QStringLiteral("engine missing: box shown, exit code 1 after OK")))
        << log.toStdString();
    EXPECT_FALSE(shot("engine-missing.png").isNull());
}

} // namespace
