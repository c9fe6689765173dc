// The Properties dialog against its control table: names, captions, places,
// the default button and the place left for the genre frame.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "settings/Options.h"
#include "settings/Properties.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"
#include "ui/PropertiesWindow.h"

namespace
{

// The controls in dialog coordinates, again with 15 twips to a pixel. Captions are compared for
// buttons, check boxes and group boxes only, so the empty ones of Text1 and genreFrameHost are
// placeholders that no check reads.
const struct {
    const char *name, *caption;
    int left, top, width, height; // twips
} Controls[] = {
    {"Frame1", "オプション", 120, 120, 3855, 3135},
    {"Check1", "キャッシュ再生を可能にする", 240, 360, 3615, 180},
    {"Check2", "曲追加時にカーソルを追加曲に合わせる", 240, 600, 3615, 180},
    {"Check3", "ランダム再生時に不明ファイルは無視", 240, 840, 3615, 180},
    {"Check4", "開いたファイルを直ぐに再生させる", 240, 1080, 3615, 180},
    {"Check5", "曲追加時に選択したディレクトリから開く", 240, 1320, 3615, 180},
    {"Check6", "先頭の無音領域をカットして再生する", 240, 1560, 3615, 180},
    {"Check7", "ファイルを閉じる時に確認画面を表示する", 240, 1800, 3615, 180},
    {"Check8", "Lirandel終了時に設定を保存する", 240, 2040, 3615, 180},
    {"Check9", "リスト曲名保存時にIndex番号を付ける", 240, 2280, 3615, 180},
    {"Check10", "終了時にサブ画面を非表示状態にする", 240, 2520, 3615, 180},
    {"Check11", "開いたファイルをそのままリストに登録する", 240, 2760, 3615, 180},
    {"Check12", "起動時に前回のイコライザー値を読み込む", 240, 3000, 3615, 180},
    {"Frame2", "初期ディレクトリの選択", 120, 3360, 3855, 615},
    {"Text1", "", 240, 3600, 2775, 270},
    {"Command1", "...", 3120, 3600, 375, 255},
    {"Command2", "...", 3600, 3600, 255, 255},
    {"genreFrameHost", "", 120, 4080, 2775, 975},
    {"Command5", "OK", 3000, 4200, 975, 375},
    {"Command6", "Cancel", 3000, 4680, 975, 375},
};

// The dialog over settings of its own.
struct Dialog {
    // The order of the members matters, since each is built from those above it: the settings take
    // the folder, options, places and recent menus, the commands take the settings and prompts,
    // and the window takes the options and commands. Destruction runs backwards, so the window
    // goes first and the temporary folder last, after everything that refers to it.
    QTemporaryDir dir;
    testsupport::ScriptedPrompts prompts;
    settings::Options options;
    settings::WindowPlaces places;
    settings::RecentMenus recent;
    settings::Settings s{dir.path(), options, places, recent};
    settings::Properties commands{s, prompts};
    ui::PropertiesWindow w{options, commands};
};

TEST(PropertiesWindowLayout, ControlsAtTheirPlacesWithTheirCaptions)
{
    Dialog d;
    ui::PropertiesWindow &w = d.w;
    EXPECT_EQ(w.objectName(), QStringLiteral("Form3"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("プロパティ"));
    EXPECT_EQ(w.size(), QSize(4110 / 15, 6690 / 15));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.isModal());
    for (const auto &c : Controls) {
        SCOPED_TRACE(c.name);
        auto *widget = w.findChild<QWidget *>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        // All controls are direct children of the dialog, even those drawn inside a frame: Check1
        // lies within Frame1's rectangle but is not its child. That is why one coordinate system
        // serves the whole table.
        EXPECT_EQ(widget->parentWidget(), &w);
        const QRect laid(c.left / 15, c.top / 15, c.width / 15, c.height / 15);
        // Check boxes get a little room above and below for their mark.
        const bool check = qobject_cast<QCheckBox *>(widget) != nullptr;
        // Check1 is laid out at 16, 24 with 241 x 12 pixels and must end up at 16, 22 with 241 x
        // 16. The rows are 240 twips, or 16 pixels, apart, so the enlarged boxes touch but do not
        // overlap.
        EXPECT_EQ(widget->geometry(), check ? laid.adjusted(0, -2, 0, 2) : laid);
        const QString caption = QString::fromUtf8(c.caption);
        // Check boxes and push buttons share the base class QAbstractButton, so one branch reads
        // the text of both. A group box is no button and keeps its caption as a title.
        if (auto *b = qobject_cast<QAbstractButton *>(widget)) {
            EXPECT_EQ(b->text(), caption);
        } else if (auto *g = qobject_cast<QGroupBox *>(widget)) {
            EXPECT_EQ(g->title(), caption);
        }
    }
    EXPECT_TRUE(w.findChild<QLineEdit *>(QStringLiteral("Text1"))->isReadOnly());
    EXPECT_TRUE(w.findChild<QPushButton *>(QStringLiteral("Command5"))->isDefault());
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("Command6"))->isDefault());
    const QString choose = w.findChild<QWidget *>(QStringLiteral("Command1"))->toolTip();
    const QString clear = w.findChild<QWidget *>(QStringLiteral("Command2"))->toolTip();
    EXPECT_FALSE(choose.isEmpty());
    EXPECT_FALSE(clear.isEmpty());
    // Both buttons are captioned "...", so the tooltips are all that tells them apart. Their
    // wording is left open; they just have to exist and differ.
    EXPECT_NE(choose, clear);
    // The genre frame's place is left empty for the genre lists' own controls.
    EXPECT_EQ(w.genreFrameHost(), w.findChild<QWidget *>(QStringLiteral("genreFrameHost")));
    EXPECT_TRUE(w.genreFrameHost()->children().isEmpty());
    // The boxes show the options' first states.
    for (int n = 1; n <= ui::PropertiesWindow::CheckBoxes; ++n) {
        // The boxes count from 1 and the option keys from 0, so Check1 shows key 0. Reordering the
        // keys without renaming the boxes would pair them wrongly.
        EXPECT_EQ(w.findChild<QCheckBox *>(QStringLiteral("Check%1").arg(n))->isChecked(),
                  settings::Options::defaultValue(settings::Options::Key(n - 1)) == 1)
            << n;
    }
}

} // namespace

// Tests the link in both directions: first the controls are changed and the settings read, then
// the settings are changed and the controls read.
TEST(PropertiesWindowLayout, TheEvenLoudnessSectionShowsAndChangesTheSettings)
{
    Dialog d;
    ui::PropertiesWindow &w = d.w;
    settings::Settings &s = d.s;
    auto *mode = w.findChild<QComboBox *>(QStringLiteral("ReplayGainMode"));
    auto *preamp = w.findChild<QDoubleSpinBox *>(QStringLiteral("ReplayGainPreamp"));
    auto *untagged = w.findChild<QDoubleSpinBox *>(QStringLiteral("ReplayGainUntagged"));
    auto *noClip = w.findChild<QCheckBox *>(QStringLiteral("ReplayGainNoClip"));
    ASSERT_TRUE(mode && preamp && untagged && noClip);
    auto *frame = w.findChild<QGroupBox *>(QStringLiteral("Frame4"));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(w.rect().contains(frame->geometry())) << "inside the window";
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_TRUE(noClip->isChecked());

    // The user's changes reach the settings.
    mode->activated(2);
    EXPECT_EQ(s.loudness.mode(), settings::Loudness::Album);
    preamp->setValue(-3.5);
    // The settings keep whole tenths, so -3.5 in the box is stored as -35. In the same way the
    // 20.0 entered next ends up as 120, which is 12.0.
    EXPECT_EQ(s.loudness.preampTenths(), -35);
    untagged->setValue(20.0); // beyond the range: held at its end
    EXPECT_EQ(s.loudness.untaggedTenths(), 120);
    noClip->click();
    EXPECT_FALSE(s.loudness.preventClipping());

    // Changes from elsewhere (the menu, the loaded settings) show.
    s.loudness.setMode(settings::Loudness::Auto);
    s.loudness.setPreampTenths(45);
    s.loudness.setPreventClipping(true);
    EXPECT_EQ(mode->currentIndex(), 3);
    EXPECT_DOUBLE_EQ(preamp->value(), 4.5);
    EXPECT_TRUE(noClip->isChecked());
}
