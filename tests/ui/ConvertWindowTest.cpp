// The conversions' progress window as the program builds it: the File menu's
// items reach the commands, the window shows what becomes what, the bar and the
// status from the real engine's job, "中止" ends an encode, a finished job's
// window closes itself and one that did not finish stays to say why.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include "WindowsFixture.h"
#include "convert/Conversions.h"
#include "program/ProgramLogic.h"
#include "ui/ConvertWindow.h"
#include "ui/MainMenus.h"

namespace
{

using Outcome = convert::Conversions::Outcome;

struct ConvertWindow : ::testing::Test {
    uitest::Windows w;
    convert::Conversions &c = w.program.conversions;
    QWidget &window = w.windows.convertProgress;
    QString music;

    void SetUp() override
    {
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
        w.options.setOn(settings::Options::OpenFileFastPlay, false);
        ASSERT_TRUE(QDir(w.dir).mkdir(QStringLiteral("music")));
        music = QDir(w.dir).filePath(QStringLiteral("music"));
    }
    void TearDown() override
    {
        w.engine.encodeStop();
        finish();
    }
    template <typename T> T *part(const char *name) const
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    QString text(const char *name) const { return part<QLabel>(name)->text(); }
    void trigger(const char *item) { w.form1.menus().action(QString::fromLatin1(item))->trigger(); }
    // Opens a tone of `seconds` in the music folder and encodes it to "out".
    void encodeTone(double seconds)
    {
        const QString tone = QDir(music).filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(testsupport::writeToneWav(tone, seconds, 22050, 2));
        w.open(tone);
        w.prompts.files.enqueue(QDir(music).filePath(QStringLiteral("out")));
        trigger("mFileEncode");
    }
    Outcome finish()
    {
        for (int i = 0; i < 6000 && c.isRunning(); ++i) {
            QThread::msleep(10);
            c.poll();
        }
        return c.job().outcome;
    }
};

} // namespace

TEST_F(ConvertWindow, EncodeShowsItsProgressAndCloses)
{
    encodeTone(2.0);
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.parentWidget(), &w.form1);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ファイルのエンコード"));
    EXPECT_TRUE(text("ConvertSource").startsWith(QStringLiteral("変換元：")));
    EXPECT_TRUE(text("ConvertSource").endsWith(QStringLiteral("tone.wav")));
    EXPECT_TRUE(text("ConvertTarget").endsWith(QStringLiteral("out.mp3")));
    EXPECT_TRUE(part<QPushButton>("ConvertStop")->isVisible());

    ASSERT_EQ(finish(), Outcome::Done);
    EXPECT_EQ(text("ConvertStatus"), QStringLiteral("完了しました：out.mp3"));
    EXPECT_EQ(part<QProgressBar>("ConvertBar")->value(), 100);
    EXPECT_FALSE(part<QPushButton>("ConvertStop")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
}

TEST_F(ConvertWindow, StopButtonEndsTheEncodeAndTheWindowStaysToSaySo)
{
    // Ten minutes of sound, so the button comes while the encode runs.
    const QString source = QDir(music).filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(testsupport::writeToneWav(source, 600, 8000, 1));
    w.open(source);
    w.prompts.files.enqueue(QDir(music).filePath(QStringLiteral("stopped")));
    trigger("mFileEncode");
    ASSERT_TRUE(c.isRunning());
    QTest::mouseClick(part<QPushButton>("ConvertStop"), Qt::LeftButton);
    EXPECT_EQ(finish(), Outcome::Stopped);
    EXPECT_EQ(text("ConvertStatus"), QStringLiteral("中止しました。書きかけのファイルは削除されました。"));
    // Hidden files are listed too, so a partial file left under a dot name would also fail this.
    EXPECT_EQ(QDir(music).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("long.wav")});
    // Waits 200 ms beyond the delay after which a finished job's window closes.
    QTest::qWait(ui::ConvertWindow::CloseAfterDoneMs + 200);
    EXPECT_TRUE(window.isVisible()) << "a job that did not finish stays on screen";
    QTest::mouseClick(part<QPushButton>("ConvertClose"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

// A WAV file is refused by the MP3 to RMP change. The refusal is complete when trigger() returns,
// so the test never calls finish().
TEST_F(ConvertWindow, RefusedChangeSaysWhyWithoutAStopButton)
{
    const QString tone = QDir(music).filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testsupport::writeToneWav(tone, 0.5));
    w.open(tone);
    trigger("mFileChangeRMP");
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MP3形式をRMP形式に変更"));
    EXPECT_TRUE(text("ConvertTarget").endsWith(QStringLiteral("tone.rmp")));
    EXPECT_EQ(text("ConvertStatus"), QStringLiteral("変換できませんでした：MP3ファイルではありません。"));
    EXPECT_FALSE(part<QLabel>("ConvertStatus")->toolTip().isEmpty()) << "the engine's own sentence";
    EXPECT_FALSE(part<QPushButton>("ConvertStop")->isVisible());
}

TEST_F(ConvertWindow, AWindowLeftMinimizedComesBackNormalBesideTheMainWindow)
{
    // The desktop minimized the window with the main window and it closed
    // itself while minimized: Qt keeps the minimized state across the hide, and
    // a window shown minimized takes the main window down with it where the
    // window manager minimizes a window's whole family.
    w.form1.move(20, 20);
    w.form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.form1));
    window.setWindowState(Qt::WindowMinimized);
    encodeTone(1.0);
    ASSERT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(window.frameGeometry().intersects(w.form1.frameGeometry()))
        << "beside the main window, not over its controls";
    EXPECT_FALSE(w.form1.isMinimized());
    EXPECT_EQ(finish(), Outcome::Done);
}
