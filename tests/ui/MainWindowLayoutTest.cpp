// The main window's layout against the player's layout table: every control at
// its twips place inside its panel, the tooltips, and the whole menu bar with
// its order, separators, captions, shortcuts and first check marks.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include "ui/MainWindow.h"

namespace
{

// One row of the layout table. The first test looks the control up by name anywhere under the
// window, so the parent column is a check of its own: a control at the right offset but in the
// wrong panel still fails. Both strings must match the object names exactly, and a panel that
// holds other controls has a row too, as Picture2 does for Picture4.
struct Place {
    const char *name;
    const char *parent;
    // The tests divide by 15 to get pixels, so Picture1 at 120, 120 with 3615 x 735 becomes 8, 8
    // with 241 x 49. Every number in the table is a multiple of 15, which keeps the integer
    // division exact; another value would be cut off silently. Left and top may be negative:
    // Image1 starts 8 pixels above the top edge of Picture1.
    int left, top, width, height; // twips; width 0: the control sizes to its text
};

// Places in twips, relative to the panel that holds the control.
const Place Places[] = {
    {"Picture1", "Form1Face", 120, 120, 3615, 735},
    {"Label1", "Picture1", 120, 60, 0, 0},
    {"Label4", "Picture1", 120, 60, 0, 0},
    {"Label2", "Picture1", 1080, 60, 0, 0},
    {"Label3", "Picture1", 1320, 60, 0, 0},
    {"Label5", "Picture1", 1320, 60, 0, 0},
    {"Image1", "Picture1", 2400, -120, 480, 480},
    {"Image2", "Picture1", 2400, 0, 480, 480},
    {"Image3", "Picture1", 2400, 120, 480, 480},
    {"Image5", "Picture1", 2760, -120, 480, 480},
    {"Image6", "Picture1", 2760, 120, 480, 480},
    {"Label21", "Picture1", 3120, 120, 0, 0},
    {"Picture5", "Picture1", 0, 540, 3555, 135},
    {"Picture2", "Form1Face", 3840, 120, 1815, 735},
    {"Picture4", "Picture2", 0, 0, 1770, 675},
    {"Picture6", "Form1Face", 5760, 120, 480, 1830},
    {"Image4", "Picture6", 0, 0, 480, 1830},
    {"Command12", "Form1Face", 5760, 2040, 495, 255},
    {"Command13", "Form1Face", 5760, 2400, 495, 255},
    {"Command1", "Form1Face", 120, 960, 735, 495},
    {"Command2", "Form1Face", 840, 960, 495, 495},
    {"Command3", "Form1Face", 1320, 960, 495, 495},
    {"Command4", "Form1Face", 1800, 960, 495, 495},
    {"Command5", "Form1Face", 2280, 960, 495, 495},
    {"Command6", "Form1Face", 2760, 960, 495, 495},
    {"Command7", "Form1Face", 3240, 960, 495, 495},
    {"Command8", "Form1Face", 3720, 960, 495, 495},
    {"Command9", "Form1Face", 4200, 960, 495, 495},
    {"Command10", "Form1Face", 4680, 960, 495, 495},
    {"Command11", "Form1Face", 5160, 960, 495, 495},
    {"Line3", "Form1Face", 120, 1560, 5520, 15},
    {"Line4", "Form1Face", 120, 1575, 5520, 15},
    {"Picture3", "Form1Face", 120, 1680, 5535, 975},
    {"Label6", "Picture3", 60, 60, 0, 0},
    {"Label7", "Picture3", 1260, 60, 0, 0},
    {"Label8", "Picture3", 2220, 60, 0, 0},
    {"Label9", "Picture3", 3000, 60, 0, 0},
    {"Label15", "Picture3", 3960, 60, 0, 0},
    {"Label10", "Picture3", 4560, 60, 0, 0},
    {"Label11", "Picture3", 60, 360, 0, 0},
    {"Label12", "Picture3", 660, 360, 0, 0},
    {"Label13", "Picture3", 1200, 360, 0, 0},
    {"Label17", "Picture3", 2340, 360, 0, 0},
    {"Label18", "Picture3", 3060, 360, 0, 0},
    {"Label19", "Picture3", 3720, 360, 0, 0},
    // The title strip's band spans the panel; the strip itself (its left edge
    // at 60 twips when at rest) moves inside it as an image.
    {"Picture7", "Picture3", 0, 600, 5535, 315},
    {"Label16", "Picture7", 0, 0, 0, 0},
    {"Label14", "Picture7", 2550, 0, 0, 0},
};

// Goes through the table against one window. A control that is missing ends the whole test at the
// assertion, because the later lines would use a null pointer, while a wrong place or size is only
// recorded and the next row still runs.
TEST(MainWindowLayout, EveryControlSitsAtItsTwipsPlaceInItsPanel)
{
    // The window is built but not shown, so the geometry read below is what construction alone has
    // set up.
    ui::MainWindow w;
    for (const Place &p : Places) {
        SCOPED_TRACE(p.name);
        auto *c = w.findChild<QWidget *>(QString::fromLatin1(p.name));
        ASSERT_NE(c, nullptr);
        // pos() is relative to the parent widget, so the numbers of a row mean something only once
        // the parent is known to be the right one.
        EXPECT_EQ(c->parentWidget()->objectName(), QString::fromLatin1(p.parent));
        EXPECT_EQ(c->pos(), QPoint(p.left / 15, p.top / 15));
        // Text labels have 0 here, since their size depends on the font and differs between
        // systems. For them just the parent and the position are compared.
        if (p.width) {
            EXPECT_EQ(c->size(), QSize(p.width / 15, p.height / 15));
        }
    }
}

// Checks the outer frame that the table leaves out. The face is 6390 x 2700 twips, which gives 426
// x 180 pixels, and the window must be exactly that wide.
TEST(MainWindowLayout, FaceIsTheLayoutsSizeAndTheWindowIsFixed)
{
    ui::MainWindow w;
    auto *face = w.findChild<QWidget *>(QStringLiteral("Form1Face"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->size(), QSize(6390 / 15, 2700 / 15));
    EXPECT_EQ(w.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Lirandel"));
    // Equal minimum and maximum sizes are what stops the user from resizing the window. The places
    // are absolute, so a larger window would just show empty space.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_EQ(w.width(), 426);
    // The menu bar lies above the face and its height follows the style and font, so it is asked
    // for here and not written as a number. A fixed total would pass on one system and fail on
    // another.
    EXPECT_EQ(w.height(), 180 + w.menuBar()->sizeHint().height());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(MainWindowLayout, TooltipsAndFixedTexts)
{
    // Image4 and Picture6 carry the same tip because Image4 covers the whole of Picture6: both are
    // 480 x 1830 twips and the image starts at 0, 0. A change to one tip needs the same change to
    // the other.
    const struct {
        const char *name, *tip;
    } tips[] = {{"Command1", "再生/一時停止"},
                {"Command2", "停止"},
                {"Command3", "前のトラックへ"},
                {"Command4", "巻き戻り"},
                {"Command5", "ピッチを下げる"},
                {"Command6", "ピッチを上げる"},
                {"Command7", "早送り"},
                {"Command8", "次のトラックへ"},
                {"Command9", "ランダム再生"},
                {"Command10", "Song List"},
                {"Command11", "ミュート ON/OFF"},
                {"Label21", "ミュートOFF"},
                {"Image4", "100"},
                {"Picture6", "100"}};
    ui::MainWindow w;
    for (const auto &t : tips) {
        auto *c = w.findChild<QWidget *>(QString::fromLatin1(t.name));
        ASSERT_NE(c, nullptr) << t.name;
        // The tips hold Japanese text in UTF-8, so they are read with fromUtf8; fromLatin1 would
        // turn each byte into a character of its own. The object names are plain ASCII, for which
        // fromLatin1 is enough.
        EXPECT_EQ(c->toolTip(), QString::fromUtf8(t.tip)) << t.name;
    }
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("/"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label11"))->text(), QStringLiteral("Type:"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("Label21"))->text(), QStringLiteral("♪"));
    // isHidden() is used because the window is never shown: isVisible() would be false for every
    // control and prove nothing. A child of an unshown window counts as hidden only when it was
    // hidden explicitly, so these seven must have been hidden on purpose.
    for (const char *hidden : {"Label4", "Label5", "Image1", "Image2", "Image3", "Image5", "Image6"})
        EXPECT_TRUE(w.findChild<QWidget *>(QString::fromLatin1(hidden))->isHidden()) << hidden;
}

// Each menu's entries in order; "-" is a separator.
const struct {
    // The entries are object names parted by single spaces. Long lists are split over several
    // literals that the compiler joins without adding anything, so a piece needs its own space at
    // the join. A submenu occurs twice: as an entry in its parent's list, like mFileConvert under
    // mFile, and as a row that lists its own items.
    const char *menu, *caption, *entries;
} Menus[] = {
    {"mFile", "ファイル(&F)",
     "mFileOpen mFileReOpen mFileFolderSoundFileOpen mFileClose - mFileSongListOpen mFileOpenOrignalSoft - "
     "mFileHistoryFile mFileHistoryFolder - mFileSongAsSave mFilem3uSave - mFileEncode mFileDecode - "
     "mFileConvert - mFileApplicationEnd"},
    {"mFileHistoryFile", "最近開いたファイルを開く",
     "mFileHistoryFileNum_0 mFileHistoryFileNum_1 mFileHistoryFileNum_2 mFileHistoryFileNum_3 "
     "mFileHistoryFileNum_4"},
    {"mFileHistoryFolder", "最近開いたフォルダから開く",
     "mFileHistoryFolderNum_0 mFileHistoryFolderNum_1 mFileHistoryFolderNum_2"},
    {"mFileConvert", "ファイルのコンバート(&C)", "mFileChangeRMP mFileChangeMP3"},
    {"mEdit", "編集(&E)",
     "mProperty - mTagEdit - GraphicEqualizerEdit - mEditUndoPitch mEditGraphicEqualizer "
     "mEditPlayCountAllCrear "
     "- mEditHystoryDelete - mEditWaveVolumeMAXValue mEditLRDVolumeMAXValue - mEditSave"},
    {"mEditHystoryDelete", "履歴の消去",
     "mEditAllHystoryFileDelete - mEditTitleHystoryDelete mEditMusicHystoryDelete mEditAlbumHystoryDelete"},
    {"mView", "表示(&V)",
     "mViewSmallTaskTray mViewNoTitle mViewTagGenreNumberView mViewTitleStop - mViewPlayTime mViewMusicTime "
     "mViewEffectSpeedValue mViewEffectSet mViewEffectColorChange - mViewAppFolder mViewVolumeControl - "
     "mViewUpdate"},
    {"mViewPlayTime", "演奏時間の表示(&T)", "mViewNormalTime mViewUnNormalTime"},
    {"mViewMusicTime", "全体時間の表示(&A)", "mViewMinSecTime mViewSecTime"},
    {"mViewEffectSpeedValue", "視覚エフェクトの表示スピード(&S)",
     "mViewEffectSpeed_0 mViewEffectSpeed_1 mViewEffectSpeed_2"},
    {"mViewEffectSet", "視覚エフェクトの表示(&E)",
     "mViewEffect01 mViewEffect02 mViewEffect03 mViewEffect04 mViewEffect05 mViewEffect06"},
    {"mViewEffectColorChange", "視覚エフェクトの色変更(&C)",
     "mViewColorNum_0 mViewColorNum_1 mViewColorNum_2 mViewColorNum_3"},
    {"mSetting", "設定(&S)",
     "mSetCash mSetResume mSetFistPlay mSetNotPlayCount - mSetPlayMode mSetPlaySpeed - mSetFadePlay "
     "mSetListTrack "
     "mSetRandomPlayMode mSetReplayGain - mSetVolumeMute"},
    {"mSetPlayMode", "再生設定(&P)", "mSetRepeatPlay mSetTrackPlay mSetRandomPlay"},
    {"mSetPlaySpeed", "再生速度設定(&S)", "mSetPlaySpeed01 mSetPlaySpeed02 mSetPlaySpeed03"},
    {"mSetFadePlay", "フェード再生(&F)", "mSetFadeIn mSetFadeOut"},
    {"mSetListTrack", "リストトラック再生(&L)",
     "mSetEndMusicFastReturn mSetFastMusicEndBack - mSetUptoDown mSetDowntoUp"},
    {"mSetRandomPlayMode", "ランダム再生(&R)", "mSetFileNot mSetNotRemusic"},
    {"mSetReplayGain", "音量の均一化(&G)",
     "mSetReplayGainOff mSetReplayGainTrack mSetReplayGainAlbum mSetReplayGainAuto - mSetReplayGainNoClip"},
    {"mHelp", "ヘルプ(&H)", "mHelpFile mHelpOnline - mHelpTesmarHomePage mHelpVersion"},
};

// Compares whole lists, so an item that is added, dropped or moved fails the test until the table
// follows. The top level is checked first and then each row, submenus included.
TEST(MainWindowLayout, MenusHoldTheirItemsInOrderWithSeparators)
{
    ui::MainWindow w;
    QStringList top;
    // The menu bar returns the action that stands for each menu, which is a separate object from
    // the QMenu itself. Both must therefore carry the same name: the action's is read here and the
    // menu's is searched for further down.
    for (QAction *a : w.menuBar()->actions())
        top << a->objectName();
    EXPECT_EQ(top, QStringList({"mFile", "mEdit", "mView", "mSetting", "mHelp"}));
    for (const auto &m : Menus) {
        SCOPED_TRACE(m.menu);
        auto *menu = w.findChild<QMenu *>(QString::fromLatin1(m.menu));
        ASSERT_NE(menu, nullptr);
        // The title is compared with its ampersand, so the access key is checked along with the
        // words.
        EXPECT_EQ(menu->title(), QString::fromUtf8(m.caption));
        QStringList got;
        // Rebuilds the table's notation from the real menu. For mHelp the five actions give
        // "mHelpFile mHelpOnline - mHelpTesmarHomePage mHelpVersion". An action without a name
        // would add an empty piece and so a double space, which makes the comparison fail.
        for (QAction *a : menu->actions())
            got << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        EXPECT_EQ(got.join(QLatin1Char(' ')), QString::fromLatin1(m.entries));
    }
}

// Every item: caption, shortcut, and its check mark before the settings load
// (0 no check mark possible, 1 checkable and off, 2 checkable and on).
const struct {
    // Submenus have no row here, as their captions are checked with the menus. Some numbered runs
    // are represented by their ends: mFileHistoryFileNum_0 and _4, mViewEffect01 and 06. An empty
    // shortcut states that the item must have none.
    const char *name, *caption, *shortcut;
    // Not every group has exactly one mark on. The play speeds start with just mSetPlaySpeed01 on,
    // the three play modes start with none, and mSetEndMusicFastReturn and mSetFastMusicEndBack
    // both start on.
    int check;
} Items[] = {
    {"mFileOpen", "サウンドファイルを開く(&O)...", "Ctrl+O", 0},
    {"mFileReOpen", "サウンドファイルの再読み込み(&R)", "Ctrl+R", 0},
    {"mFileFolderSoundFileOpen", "フォルダ内のサウンドファイルを開く(&F)...", "", 0},
    {"mFileClose", "サウンドファイルを閉じる(&C)", "", 0},
    {"mFileSongListOpen", "Song Listから開く(&S)...", "Ctrl+S", 0},
    {"mFileOpenOrignalSoft", "サウンドファイルを関連付け先で開く(&J)", "Ctrl+J", 0},
    {"mFileHistoryFileNum_0", "1 - NothingPath", "", 0},
    {"mFileHistoryFileNum_4", "5 - NothingPath", "", 0},
    {"mFileHistoryFolderNum_0", "1 - NothingFolder", "", 0},
    {"mFileHistoryFolderNum_2", "3 - NothingFolder", "", 0},
    {"mFileSongAsSave", "登録されている曲名を保存(&A)...", "Ctrl+A", 0},
    {"mFilem3uSave", "Song Listをm3u形式で保存(&M)...", "", 0},
    {"mFileEncode", "ファイルのエンコード(&E)...", "Ctrl+E", 0},
    {"mFileDecode", "ファイルのデコード(&D)...", "Ctrl+D", 0},
    {"mFileChangeRMP", "MP3形式をRMP形式に変更(&R)...", "", 0},
    {"mFileChangeMP3", "RMP形式をMP3形式に変更(&M)...", "", 0},
    {"mFileApplicationEnd", "Lirandelの終了(&X)", "", 0},
    {"mProperty", "プロパティを開く(&P)...", "Ctrl+P", 0},
    {"mTagEdit", "再生曲のタグ編集(&T)...", "Ctrl+T", 0},
    {"GraphicEqualizerEdit", "グラフィックイコライザーの編集(&G)...", "Ctrl+G", 0},
    {"mEditUndoPitch", "ピッチを初期値に戻す(&P)", "", 0},
    {"mEditGraphicEqualizer", "グラフィックイコライザーの初期化(&G)", "", 0},
    {"mEditPlayCountAllCrear", "再生回数を初期化する(&C)", "", 0},
    {"mEditAllHystoryFileDelete", "全ての履歴ファイルを消去する(&A)", "", 0},
    {"mEditTitleHystoryDelete", "曲名検索の履歴を消去", "", 0},
    {"mEditMusicHystoryDelete", "アーティストの履歴を消去", "", 0},
    {"mEditAlbumHystoryDelete", "アルバム名の履歴を消去", "", 0},
    {"mEditWaveVolumeMAXValue", "WAVEボリュームを最大値にする(&W)...", "", 0},
    {"mEditLRDVolumeMAXValue", "LRDボリュームを最大値にする(&P)...", "", 0},
    {"mEditSave", "現在の状態を保存する(&S)", "", 0},
    {"mViewSmallTaskTray", "最小化時にタスクトレイに収納", "Ctrl+F1", 1},
    {"mViewNoTitle", "タイトル/アーティストの非表示", "Ctrl+F2", 1},
    {"mViewTagGenreNumberView", "タグのジャンル番号を表示する", "Ctrl+F3", 2},
    {"mViewTitleStop", "下のタイトルの動作を停止する", "Ctrl+F4", 1},
    {"mViewNormalTime", "経過時間の表示(&N)", "", 2},
    {"mViewUnNormalTime", "残り時間の表示(&U)", "", 1},
    {"mViewMinSecTime", "分/秒表示(&M)", "", 2},
    {"mViewSecTime", "秒数表示(&S)", "", 1},
    {"mViewEffectSpeed_0", "1 - 超高速", "", 1},
    {"mViewEffectSpeed_1", "2 - 高速", "", 1},
    {"mViewEffectSpeed_2", "3 - 通常", "", 2},
    {"mViewEffect01", "1 - 視覚エフェクト1", "", 2},
    {"mViewEffect06", "6 - 視覚エフェクト6", "", 1},
    {"mViewColorNum_0", "1 - 黄色から橙へ", "", 2},
    {"mViewColorNum_1", "2 - 白からピンクへ", "", 1},
    {"mViewColorNum_2", "3 - 水色から青へ", "", 1},
    {"mViewColorNum_3", "4 - 緑から黒へ", "", 1},
    {"mViewAppFolder", "格納フォルダを開く", "Ctrl+F", 0},
    {"mViewVolumeControl", "ボリュームコントロール(&V)", "Ctrl+V", 0},
    {"mViewUpdate", "最新の情報に更新(&U)", "F5", 0},
    {"mSetCash", "キャッシュ再生を可能にする(&C)", "Ctrl+C", 1},
    {"mSetResume", "終了時の再生位置から再開する(&E)", "", 1},
    {"mSetFistPlay", "開いたファイルを直ちに再生(&Y)", "Ctrl+Y", 2},
    {"mSetNotPlayCount", "再生回数をカウントしない(&N)", "Ctrl+N", 1},
    {"mSetRepeatPlay", "リピート再生(&O)", "", 1},
    {"mSetTrackPlay", "トラック再生(&T)", "", 1},
    {"mSetRandomPlay", "ランダム再生(&R)", "", 1},
    {"mSetPlaySpeed01", "1倍速", "", 2},
    {"mSetPlaySpeed02", "2倍速", "", 1},
    {"mSetPlaySpeed03", "3倍速", "", 1},
    {"mSetFadeIn", "フィードイン(&I)", "", 1},
    {"mSetFadeOut", "フェードアウト(&O)", "", 1},
    {"mSetEndMusicFastReturn", "最後の曲が終わったら先頭に戻る(&R)", "", 2},
    {"mSetFastMusicEndBack", "先頭の曲が終わったら最後に戻る(&B)", "", 2},
    {"mSetUptoDown", "上から下へ流れる", "", 2},
    {"mSetDowntoUp", "下から上へ流れる", "", 1},
    {"mSetFileNot", "不明パスファイルは無視する(&Z)", "", 2},
    {"mSetNotRemusic", "前回と同じ曲は無視する(&O)", "", 1},
    {"mSetReplayGainOff", "均一化しない(&N)", "", 2},
    {"mSetReplayGainTrack", "トラックゲインで均一化(&T)", "", 1},
    {"mSetReplayGainAlbum", "アルバムゲインで均一化(&A)", "", 1},
    {"mSetReplayGainAuto", "再生設定に合わせて自動(&U)", "", 1},
    {"mSetReplayGainNoClip", "クリッピングを防ぐ(&C)", "", 2},
    {"mSetVolumeMute", "ボリュームをミュートする(&M)", "Ctrl+M", 1},
    {"mHelpFile", "ヘルプ(&H)", "Ctrl+H", 0},
    {"mHelpOnline", "オンラインヘルプ(&O)", "", 0},
    {"mHelpTesmarHomePage", "製作者のホームページへ", "Ctrl+F12", 0},
    {"mHelpVersion", "バージョン情報(&V)...", "", 0},
};

TEST(MainWindowLayout, EveryItemHasItsCaptionShortcutAndCheckMark)
{
    ui::MainWindow w;
    for (const auto &i : Items) {
        SCOPED_TRACE(i.name);
        auto *a = w.findChild<QAction *>(QString::fromLatin1(i.name));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(i.caption));
        // An empty string makes an empty key sequence, which equals the shortcut of an action that
        // has none. Rows with "" thus catch a shortcut that was added by mistake.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(i.shortcut)));
        // The two lines together decode the number: 0 expects not checkable and off, 1 checkable
        // and off, 2 checkable and on.
        EXPECT_EQ(a->isCheckable(), i.check != 0);
        EXPECT_EQ(a->isChecked(), i.check == 2);
        // Nothing is bound yet: every item waits for its command.
        EXPECT_FALSE(a->isEnabled());
    }
}

} // namespace
