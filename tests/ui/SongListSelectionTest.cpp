// The Song List's highlight and the song list's selection are one: the real
// List1 driven with the mouse and the keys as a person does, and after each
// step the highlight, SongList's selected index, the counter and the buttons
// agree. Then the scroll place of a newly loaded list.
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "WindowsFixture.h"
#include "ui/DropList.h"

namespace
{

using uitest::Windows;

class SongListSelection : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
        QStringList files;
        for (int i = 1; i <= 5; ++i) {
            files << w.folder.file(QStringLiteral("t%1.wav").arg(i));
            ASSERT_TRUE(uitest::writeToneWav(files.last(), 0.2));
        }
        w.songs.dropFiles(files);
        ASSERT_EQ(w.songs.count(), 5);
        w.form2.showModal();
        list = w.form2.list1();
        ASSERT_EQ(list->count(), 5);
    }
    QPushButton *button(const char *name) const
    {
        return w.form2.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QString counter() const { return w.form2.findChild<QLabel *>(QStringLiteral("Label1"))->text(); }
    QString pathStrip() const { return w.form2.findChild<QLabel *>(QStringLiteral("Label2"))->text(); }
    QPoint rowCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }
    void click(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = {})
    {
        QTest::mouseClick(list->viewport(), b, m, at);
    }
    // The highlight, the song list's selection and everything that follows it.
    void expectSelected(int row)
    {
        const QList<QListWidgetItem *> highlighted = list->selectedItems();
        EXPECT_EQ(highlighted.isEmpty() ? -1 : list->row(highlighted.constFirst()), row) << "highlight";
        EXPECT_EQ((list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().first())), row);
        EXPECT_EQ(w.songs.selectedIndex(), row) << "SongList";
        EXPECT_EQ(counter().toStdString(),
                  QStringLiteral("%1/0005").arg(row + 1, 4, 10, QLatin1Char('0')).toStdString());
        EXPECT_EQ(w.form1.findChild<QLabel *>(QStringLiteral("Label13"))->text(), counter());
        EXPECT_EQ(pathStrip().toStdString(), (row < 0 ? QString() : w.songs.paths().at(row)).toStdString());
        EXPECT_EQ(button("Command6")->isEnabled(), row >= 0) << "再生";
        EXPECT_EQ(button("Command11")->isEnabled(), row >= 0) << "Cop";
        EXPECT_TRUE(button("Command3")->isEnabled()) << "曲の削除 is always there to press";
    }

    Windows w;
    ui::DropList *list = nullptr;
};

TEST_F(SongListSelection, EveryMouseAndKeyChangeReachesTheSongList)
{
    const QPoint belowTheLastRow(rowCentre(0).x(), list->visualItemRect(list->item(4)).bottom() + 20);
    ASSERT_TRUE(list->viewport()->rect().contains(belowTheLastRow));
    const struct {
        const char *step;
        std::function<void()> act;
        int selected;
    } steps[] = {
        {"click t4", [&] { click(rowCentre(3)); }, 3},
        {"click below the last row", [&] { click(belowTheLastRow); }, -1},
        {"click t2", [&] { click(rowCentre(1)); }, 1},
        {"right-click t5", [&] { click(rowCentre(4), Qt::RightButton); }, 1},
        {"middle-click t5", [&] { click(rowCentre(4), Qt::MiddleButton); }, 1},
        {"Down", [&] { QTest::keyClick(list, Qt::Key_Down); }, 2},
        {"End", [&] { QTest::keyClick(list, Qt::Key_End); }, 4},
        {"Up", [&] { QTest::keyClick(list, Qt::Key_Up); }, 3},
        {"Ctrl+click the selected t4", [&] { click(rowCentre(3), Qt::LeftButton, Qt::ControlModifier); }, -1},
        {"right-click t1 with nothing selected", [&] { click(rowCentre(0), Qt::RightButton); }, -1},
        {"Down with nothing selected starts at the top", [&] { QTest::keyClick(list, Qt::Key_Down); }, 0},
        {"a search",
         [&] { w.songs.titleSearch().search(QStringLiteral("t3"), songlist::TitleSearch::Match::Whole); }, 2},
        {"a search that finds nothing",
         [&] { w.songs.titleSearch().search(QStringLiteral("zz"), songlist::TitleSearch::Match::Whole); },
         -1},
        {"the next command of the main window", [&] { w.songs.SelectEntry(4); }, 4},
    };
    list->setFocus();
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        expectSelected(s.selected);
    }
}

TEST_F(SongListSelection, DeleteRemovesOnlyWhatIsHighlighted)
{
    // Cleared by a click below the rows: the delete button removes nothing.
    click(rowCentre(3));
    click(QPoint(rowCentre(0).x(), list->visualItemRect(list->item(4)).bottom() + 20));
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    EXPECT_EQ(w.songs.count(), 5);
    // Cleared by Ctrl+click: the same.
    click(rowCentre(1));
    click(rowCentre(1), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    EXPECT_EQ(w.songs.count(), 5);
    // A right-click on t5 while t2 is highlighted: t2 goes.
    click(rowCentre(1));
    click(rowCentre(4), Qt::RightButton);
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    EXPECT_EQ(w.songs.names(), QStringList({"t1", "t3", "t4", "t5"}));
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("t3"));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(w.songs.selectedIndex(), -1);
    EXPECT_EQ(counter(), QStringLiteral("0000/0004"));
    EXPECT_FALSE(button("Command6")->isEnabled());
    // Play acts on the highlighted entry.
    click(rowCentre(2));
    QTest::mouseClick(button("Command6"), Qt::LeftButton);
    EXPECT_EQ(w.player.state().CurrentTrackPath, w.folder.file(QStringLiteral("t4.wav")));
}

TEST_F(SongListSelection, ANewlyLoadedListShowsItsTopOrItsSelectedEntry)
{
    // Enough entries in both views that the list scrolls.
    QStringList more;
    for (int i = 0; i < 60; ++i)
        more << w.folder.file(QStringLiteral("t1.wav"));
    w.songs.dropFiles(more);
    ASSERT_TRUE(w.songs.changeView(songlist::SongList::FolderView));
    w.songs.dropFiles(more);
    ASSERT_TRUE(w.songs.changeView(songlist::SongList::AllSongs));
    ASSERT_EQ(w.songs.count(), 65);
    // The list lays out its rows when the events are handled, as on screen.
    const auto settle = [] { QCoreApplication::processEvents(); };
    settle();
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    bar->setValue(bar->maximum());
    ASSERT_GT(list->indexAt(QPoint(5, 5)).row(), 0);
    // An edit of the list keeps the place the user scrolled to.
    w.songs.dropFiles({w.folder.file(QStringLiteral("t2.wav"))});
    settle();
    EXPECT_GT(list->indexAt(QPoint(5, 5)).row(), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(60)).center());
    ASSERT_EQ(w.songs.selectedIndex(), 60);
    bar->setValue(bar->maximum());
    // Another view, and the first one again: each opens at its first entry.
    for (int view : {int(songlist::SongList::FolderView), int(songlist::SongList::AllSongs)}) {
        SCOPED_TRACE(view);
        ASSERT_TRUE(w.songs.changeView(view));
        settle();
        EXPECT_EQ(list->indexAt(QPoint(5, 5)).row(), 0);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_EQ(w.songs.selectedIndex(), -1);
        bar->setValue(bar->maximum());
    }
    // With a selection the list shows the selected entry, also one the main
    // window's sequencing chose while the window was hidden.
    bar->setValue(0);
    w.songs.mainScreen();
    w.songs.SelectEntry(40);
    w.form2.showModal();
    settle();
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(40))));
    EXPECT_EQ((list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().first())), 40);
}

} // namespace
