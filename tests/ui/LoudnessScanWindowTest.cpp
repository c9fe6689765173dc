// The Song List's loudness scan as the user reaches it: List1's context-menu
// item, the progress window that shows while the scan runs and goes when it
// is over, and its stop button. What the scan measures and writes is the
// logic's and is tested there.
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "WindowsFixture.h"
#include "player/SongLoudnessScan.h"
#include "ui/DropList.h"
#include "ui/LoudnessScanWindow.h"

namespace
{

using uitest::Windows;

// Puts one short tone file into the song list and scans it through the menu item, watching the
// progress window, the item's enabled state and the prompts. The scan goes on in the event loop
// after trigger() returns, so both tests wait for its finished signal before they check the end
// state. One lets the scan run out, the other stops it.
class LoudnessScanWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
        const QString song = w.folder.path() + QStringLiteral("/song.wav");
        ASSERT_TRUE(uitest::writeToneWav(song, 2.0, 44100, 2));
        ASSERT_EQ(w.songs.appendEntries({{QStringLiteral("song"), song}}), 1);
        w.form2.show();
    }
    QAction *item() const
    {
        return w.form2.list1()->findChild<QAction *>(QStringLiteral("mListLoudnessScan"));
    }
    QWidget *window() const { return w.form2.findChild<QWidget *>(QStringLiteral("LoudnessScanProgress")); }

    Windows w;
};

TEST_F(LoudnessScanWindow, TheListsMenuItemRunsTheScanWithItsWindowShownUntilTheEnd)
{
    ASSERT_TRUE(item());
    EXPECT_EQ(item()->text(), QStringLiteral("曲の音量を測定する(&L)..."));
    EXPECT_TRUE(w.form2.list1()->actions().contains(item()));
    // With this policy Qt builds the context menu from the widget's own actions, so this check and
    // the one above together put the item in the menu.
    EXPECT_EQ(w.form2.list1()->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_TRUE(window());
    EXPECT_FALSE(window()->isVisible());
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("音量の測定"));
    for (const char *name : {"LoudnessScanSong", "LoudnessScanCount"})
        EXPECT_TRUE(window()->findChild<QLabel *>(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(window()->findChild<QProgressBar *>(QStringLiteral("LoudnessScanBar")));

    // A full run puts up one box, so its answer is queued before the scan starts.
    w.prompts.answers.enqueue(common::Answer::No);
    QSignalSpy done(&w.logic.loudnessScan, &player::SongLoudnessScan::finished);
    item()->trigger();
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(item()->isEnabled()) << "one scan at a time";
    ASSERT_TRUE(done.wait(120000));
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(item()->isEnabled());
    ASSERT_EQ(w.prompts.boxes.size(), 1);
    EXPECT_EQ(w.prompts.boxes[0].title, QStringLiteral("音量の測定"));
    EXPECT_EQ(window()->findChild<QLabel *>(QStringLiteral("LoudnessScanCount"))->text(),
              QStringLiteral("1 / 1 曲"));
}

TEST_F(LoudnessScanWindow, ItsStopButtonEndsTheScanWithoutAQuestion)
{
    QSignalSpy done(&w.logic.loudnessScan, &player::SongLoudnessScan::finished);
    item()->trigger();
    auto *stop = window()->findChild<QPushButton *>(QStringLiteral("LoudnessScanStop"));
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->text(), QStringLiteral("中止"));
    QTest::mouseClick(stop, Qt::LeftButton);
    // wait() counts only signals that arrive while it runs, so finished has to come from the event
    // loop after the click, not during it. The two minutes are a limit, not a delay.
    ASSERT_TRUE(done.wait(120000));
    EXPECT_TRUE(w.prompts.boxes.isEmpty());
    EXPECT_FALSE(window()->isVisible());
}

} // namespace
