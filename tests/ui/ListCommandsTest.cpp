// The genre frame of the Properties dialog, the exports and the history and
// refresh items, bound to the real logic: the frame against its control
// table, and each control and menu item reaching its command. The behaviour
// itself is the logic's and is tested there.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "WindowsFixture.h"
#include "ui/GenreFrame.h"
#include "ui/MainMenus.h"
#include "ui/OptionCheckBox.h"
#include "ui/PropertiesWindow.h"

namespace
{

using common::Answer;
using uitest::Windows;

// Runs the program with one stored genre and the Properties dialog open, so that the frame and the
// Song List window work on the same data.
class ListCommands : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Written before start() so that the genre is already there when the program loads its
        // lists.
        w.folder.write(QStringLiteral("GenreList.dat"), "\"Jazz\"\r\n");
        ASSERT_EQ(w.start(), player::Startup::Result::Running);
        w.windows.open(settings::WindowPlaces::Property);
    }
    // Searches inside the frame only. The Song List window has a Combo1 of its own, so the name
    // alone does not say which control is meant.
    template <typename T = QWidget> T *frameControl(const char *name) const
    {
        return w.windows.genreFrame.findChild<T *>(QString::fromLatin1(name));
    }
    QStringList items(QComboBox *box) const
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // The Song List's genre selector, which shares its object name with the frame's combo box but
    // lives in form2.
    QComboBox *songListSelector() const { return w.form2.findChild<QComboBox *>(QStringLiteral("Combo1")); }
    QAction *item(const char *name) const { return w.form1.menus().action(QString::fromLatin1(name)); }

    Windows w;
};

// Checks the frame's place in the dialog and then each control's place in the frame. Both buttons
// start disabled: nothing is typed, and the selected entry is one of the fixed ones.
TEST_F(ListCommands, GenreFrameControlsAtTheirPlacesWithTheirFirstStates)
{
    const struct {
        const char *name, *caption;
        int left, top, width, height; // twips within the frame
        bool enabled;
    } controls[] = {
        {"Text2", "", 120, 240, 1695, 270, true},
        {"Command3", "追加", 1920, 240, 735, 255, false},
        {"Combo1", "全てのジャンル", 120, 600, 1695, 300, true},
        {"Command4", "削除", 1920, 600, 735, 255, false},
    };
    ui::GenreFrame &frame = w.windows.genreFrame;
    EXPECT_EQ(frame.objectName(), QStringLiteral("Frame3"));
    EXPECT_EQ(frame.title(), QStringLiteral("Song Listのジャンル作成"));
    // In the dialog's host at the frame's place.
    EXPECT_EQ(frame.parentWidget(), w.windows.form3.genreFrameHost());
    EXPECT_EQ(frame.window(), &w.windows.form3);
    // The frame sits in a host widget, so its own position says nothing about the dialog. Mapping
    // its corner to the window gives the place to compare: 8, 272 with a size of 185 by 65 pixels.
    EXPECT_EQ(QRect(frame.mapTo(frame.window(), QPoint(0, 0)), frame.size()),
              QRect(120 / 15, 4080 / 15, 2775 / 15, 975 / 15));
    for (const auto &c : controls) {
        SCOPED_TRACE(c.name);
        QWidget *widget = frameControl(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        const QString caption = QString::fromUtf8(c.caption);
        // The caption is read differently for each kind of control: a button's text, a combo box's
        // current entry or a line edit's content.
        if (auto *b = qobject_cast<QPushButton *>(widget)) {
            EXPECT_EQ(b->text(), caption);
        } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
            EXPECT_EQ(box->currentText(), caption);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            EXPECT_EQ(edit->text(), caption);
        }
    }
}

// Compares the two selectors after each change, so a list that missed an update fails at the step
// that caused it.
TEST_F(ListCommands, BothSelectorsStayInStepThroughCreateAndDelete)
{
    auto *combo = frameControl<QComboBox>("Combo1");
    auto *text2 = frameControl<QLineEdit>("Text2");
    auto *add = frameControl<QPushButton>("Command3");
    auto *remove = frameControl<QPushButton>("Command4");
    // These three entries always come first, which puts the first genre of the user's own at index
    // 3.
    const QStringList fixed{QStringLiteral("全てのジャンル"), QStringLiteral("フォルダ内のサウンドファイル"),
                            QStringLiteral("最近登録した30曲")};
    EXPECT_EQ(items(combo), fixed + QStringList{"Jazz"});
    EXPECT_EQ(items(songListSelector()), items(combo));

    QTest::keyClicks(text2, QStringLiteral("Rock"));
    EXPECT_TRUE(add->isEnabled());
    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled.
    w.prompts.answers.enqueue(Answer::Yes);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(items(combo), (fixed + QStringList{"Jazz", "Rock"}));
    EXPECT_EQ(items(songListSelector()), items(combo));
    EXPECT_TRUE(text2->text().isEmpty());
    EXPECT_FALSE(add->isEnabled());

    combo->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the signal is sent by hand. Index 3 is Jazz, the first entry after the fixed three.
    emit combo->activated(3); // as a person's pick does
    EXPECT_TRUE(remove->isEnabled());
    w.prompts.answers.enqueue(Answer::Yes);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(items(combo), fixed + QStringList{"Rock"});
    EXPECT_EQ(items(songListSelector()), items(combo));
    // After the delete the selection returns to the first fixed entry, and fixed entries cannot be
    // deleted, so the button is off again.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_FALSE(remove->isEnabled());
    // The file holds only the genre that was added, so both the creation and the deletion were
    // saved.
    EXPECT_EQ(w.folder.read(QStringLiteral("GenreList.dat")), "\"Rock\"\r\n");
}

TEST_F(ListCommands, TheSongListsButtonAndTheMenuItemsReachTheirCommands)
{
    auto *command5 = w.form2.findChild<QPushButton *>(QStringLiteral("Command5"));
    ASSERT_NE(command5, nullptr);
    // The path has no extension; the export adds .txt itself.
    const QString names = w.folder.file(QStringLiteral("names"));
    w.prompts.answers.enqueue(Answer::Yes);
    w.prompts.files.enqueue(names);
    QTest::mouseClick(command5, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(names + ".txt"));
    ASSERT_EQ(w.prompts.dialogs.size(), 1);
    // The same kind of export is reached from two windows, and the owner tells which of them the
    // file dialog belongs to.
    EXPECT_EQ(w.prompts.dialogs[0].owner, common::FileDialog::Owner::SongList);

    // Each item needs its own answer and file name in the queues. The file is named after the
    // item, so the checks below can tell which command wrote it, and with which extension.
    for (const char *name : {"mFileSongAsSave", "mFilem3uSave"}) {
        ASSERT_TRUE(item(name)->isEnabled()) << name;
        w.prompts.answers.enqueue(Answer::Yes);
        w.prompts.files.enqueue(w.folder.file(QString::fromLatin1(name)));
        item(name)->trigger();
    }
    EXPECT_TRUE(QFile::exists(w.folder.file(QStringLiteral("mFileSongAsSave.txt"))));
    EXPECT_TRUE(QFile::exists(w.folder.file(QStringLiteral("mFilem3uSave.m3u"))));
    EXPECT_EQ(w.prompts.dialogs.last().owner, common::FileDialog::Owner::MainWindow);

    // Drops the boxes of the exports above, so the titles compared below come from the two delete
    // items alone.
    w.prompts.boxes.clear();
    for (const char *name : {"mEditAllHystoryFileDelete", "mEditTitleHystoryDelete"}) {
        ASSERT_TRUE(item(name)->isEnabled()) << name;
        item(name)->trigger();
    }
    EXPECT_EQ(w.prompts.titles(), (QStringList{"履歴の消去", "履歴の消去"}));

    EXPECT_EQ(item("mViewUpdate")->shortcut(), QKeySequence(Qt::Key_F5));
    ASSERT_TRUE(item("mViewUpdate")->isEnabled());
    // Drops take files that exist.
    w.folder.write(QStringLiteral("unsaved.mp3"), {});
    // The dropped song is in the list when the refresh runs. Afterwards it must be in AllList.dat
    // and still be counted once, neither lost nor doubled.
    w.songs.dropFiles({w.folder.file(QStringLiteral("unsaved.mp3"))});
    item("mViewUpdate")->trigger();
    EXPECT_TRUE(w.folder.read(QStringLiteral("AllList.dat")).contains("/unsaved.mp3"));
    EXPECT_EQ(w.songs.count(), 1);
}

TEST_F(ListCommands, Check9DecidesWhetherTheNameExportIsNumbered)
{
    w.folder.write(QStringLiteral("Blue Sky.mp3"), {});
    w.songs.dropFiles({w.folder.file(QStringLiteral("Blue Sky.mp3"))});
    ui::OptionCheckBox *check9 = w.windows.form3.checkBox(9);
    ASSERT_TRUE(check9->isChecked());
    // Clicks six pixels from the left edge at mid-height instead of at the widget's centre, the
    // default for mouseClick.
    QTest::mouseClick(check9, Qt::LeftButton, {}, QPoint(6, check9->height() / 2));
    ASSERT_FALSE(w.options.isOn(settings::Options::ListIndexNumber));
    // The option is off for the first export. The click at the end of the pass turns it on for the
    // second, so the order of the two names matters.
    for (const char *name : {"plain", "numbered"}) {
        w.prompts.answers.enqueue(Answer::Yes);
        w.prompts.files.enqueue(w.folder.file(QString::fromLatin1(name)));
        item("mFileSongAsSave")->trigger();
        QTest::mouseClick(check9, Qt::LeftButton, {}, QPoint(6, check9->height() / 2));
    }
    EXPECT_EQ(w.folder.read(QStringLiteral("plain.txt")), "Blue Sky\r\n");
    // The number has four digits with leading zeros and counts from 1; the name appears without
    // its .mp3 extension.
    EXPECT_EQ(w.folder.read(QStringLiteral("numbered.txt")), "0001 Blue Sky\r\n");
}

} // namespace
