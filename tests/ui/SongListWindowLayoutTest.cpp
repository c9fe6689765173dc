// The Song List window against its control table: names, captions, places,
// tooltips and first states.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "songlist/SongList.h"
#include "ui/SongListWindow.h"

namespace
{

// Builds the Song List window over an empty temporary folder and holds each child widget against a
// row of expected values. The window is never shown, so what the test reads is the state its
// constructor leaves. Places are kept in twips and divided by 15 to get pixels. The loop looks
// each row up by object name and picks its checks by the row's height and the widget's class; what
// the rows can't express is tested after it.
const struct {
    const char *name, *caption;
    // The height decides: Option1 has width 2055 but height 0, so only its x and y are compared.
    int left, top, width, height; // twips; width 0: sized to its text
    bool enabled;
} Controls[] = {
    {"Combo1", "全てのジャンル", 120, 120, 3135, 300, true},
    {"List1", "", 120, 480, 3135, 4200, true},
    {"Command1", "曲の追加...", 3360, 120, 1095, 375, true},
    {"Command2", "&Folder...", 3360, 600, 1095, 375, true},
    {"Command3", "曲の削除", 3360, 1080, 1095, 375, true},
    {"Command4", "クリアー", 3360, 1560, 1095, 375, true},
    {"Command5", "曲名保存...", 3360, 2040, 1095, 375, true},
    {"Command11", "Cop", 3360, 2520, 495, 375, false},
    {"Command12", "Pri", 3960, 2520, 495, 375, false},
    {"Command6", "再生", 3360, 3000, 1095, 375, false},
    {"Command7", "↑", 3360, 3480, 495, 375, true},
    {"Command8", "↓", 3960, 3480, 495, 375, true},
    {"Command9", "メイン画面", 3360, 3960, 1095, 375, true},
    {"Label1", "0000/0000", 3480, 4440, 0, 0, true},
    {"Command10", "曲名検索", 3360, 4680, 1095, 375, true},
    {"Combo2", "", 120, 4800, 3135, 300, true},
    {"Option1", "タイトル先頭一致検索", 120, 5160, 2055, 0, true},
    {"Option2", "タイトルの完全一致検索", 2160, 5160, 2175, 0, true},
    {"Picture1", "", 120, 5400, 4335, 255, true},
};

TEST(SongListWindowLayout, ControlsAtTheirPlacesWithTheirCaptions)
{
    // Declaration order matters: the window refers to songs, and songs is built on the folder,
    // prompts and shell, so destruction in reverse order takes the users down first.
    QTemporaryDir dir;
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingShell shell;
    songlist::SongList songs(dir.path(), prompts, shell);
    ui::SongListWindow w(songs);
    EXPECT_EQ(w.objectName(), QStringLiteral("Form2"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Song List"));
    EXPECT_EQ(w.size(), QSize(4575 / 15, 5790 / 15));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    for (const auto &c : Controls) {
        SCOPED_TRACE(c.name);
        auto *widget = w.findChild<QWidget *>(QString::fromLatin1(c.name));
        // Stops the test here, since the lines below dereference the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget(), &w);
        if (c.height) {
            // Command1, for example, must be at 224, 8 with size 73 x 25.
            EXPECT_EQ(widget->geometry(), QRect(c.left / 15, c.top / 15, c.width / 15, c.height / 15));
        } else {
            // Option buttons get a little room above and below for their mark.
            EXPECT_EQ(widget->x(), c.left / 15);
            // Option1: 5160 / 15 = 344, so 342 to 346 passes.
            EXPECT_NEAR(widget->y(), c.top / 15, 2);
        }
        EXPECT_EQ(widget->isEnabled(), c.enabled);
        const QString caption = QString::fromUtf8(c.caption);
        // Buttons, radio buttons included, always have their text compared; labels and combo boxes
        // only when the row has a caption, so Combo2's text goes unchecked.
        if (auto *b = qobject_cast<QAbstractButton *>(widget)) {
            EXPECT_EQ(b->text(), caption);
        } else if (auto *l = qobject_cast<QLabel *>(widget); l && !caption.isEmpty()) {
            EXPECT_EQ(l->text(), caption);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget); combo && !caption.isEmpty()) {
            EXPECT_EQ(combo->currentText(), caption);
        }
    }
    EXPECT_TRUE(w.findChild<QRadioButton *>(QStringLiteral("Option1"))->isChecked());
    EXPECT_TRUE(w.findChild<QComboBox *>(QStringLiteral("Combo2"))->isEditable());
    EXPECT_EQ(w.findChild<QWidget *>(QStringLiteral("Command11"))->toolTip(),
              QStringLiteral("リスト曲をコピーします。"));
    EXPECT_EQ(w.findChild<QWidget *>(QStringLiteral("Command12"))->toolTip(),
              QStringLiteral("リスト曲を貼り付けます。"));
    auto *label2 = w.findChild<QLabel *>(QStringLiteral("Label2"));
    ASSERT_NE(label2, nullptr);
    // Label2 sits inside Picture1, so it can't be a table row, whose parent must be the window,
    // and its position counts from Picture1's corner.
    EXPECT_EQ(label2->parentWidget()->objectName(), QStringLiteral("Picture1"));
    EXPECT_EQ(label2->pos(), QPoint(2, 1));
    EXPECT_TRUE(label2->text().isEmpty());
}

} // namespace
