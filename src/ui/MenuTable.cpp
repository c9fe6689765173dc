/*
 * Describes the main window's menu bar as one flat list of entries in the order they are
 * displayed. Small helpers make the entries, build() puts them in order, and
 * MenuTable::mainWindow() hands out the one finished list. Nesting is expressed by position alone:
 * a menu entry opens a level and an end entry closes it, like brackets. The names are the keys by
 * which MainMenuBinding finds its items, so renaming an entry here cuts it off from its command
 * and its check mark unless the binding is changed too.
 */
#include "ui/MenuTable.h"

namespace ui
{

namespace
{

using E = MenuEntry;

// Opens a menu or, when another one is still open, a submenu of it. The entries that follow belong
// to it up to the matching end(), so the two have to stay paired.
MenuEntry menu(const char *name, const char *caption)
{
    return {E::Menu, name, caption};
}
// Closes the menu opened last. If one were left out, the next top-level menu would end up inside
// the one before it.
MenuEntry end()
{
    return {E::EndMenu};
}
// A dividing line in the menu that is open at this point. It has no name, so it cannot be looked
// up like an item.
MenuEntry sep()
{
    return {E::Separator};
}
// A plain command. It has the same entry kind as check() but leaves the last two values at their
// defaults, so it is not given a check mark.
MenuEntry item(const char *name, const char *caption, const char *shortcut = "")
{
    return {E::Item, name, caption, shortcut};
}
// An item with a check mark; the true is what sets it apart from item(). The shortcut comes before
// the starting mark, so an entry that starts checked without a shortcut has to pass an empty one.
// For the items MainMenuBinding knows, the starting mark holds only until its first syncChecks(),
// which replaces it with the model's state.
MenuEntry check(const char *name, const char *caption, const char *shortcut = "", bool checked = false)
{
    return {E::Item, name, caption, shortcut, true, checked};
}

// Read it as brackets: mFile opens, mFileHistoryFile opens inside it and takes five items, and the
// next end() closes only that submenu. The end() after mFileApplicationEnd closes mFile, so mEdit
// starts at the top level again. Each shortcut is used once in the list; Qt treats a shortcut
// shared by two enabled actions of a window as ambiguous and triggers neither.
QList<MenuEntry> build()
{
    // Numbered names with an underscore count from 0 while their captions count from 1:
    // mFileHistoryFileNum_0 reads "1 - NothingPath". The binding builds the recent items' names
    // from its loop index, so these numbers must run without gaps, and a row beyond
    // RecentMenus::FileItems or FolderItems would not be reached by its loops. The NothingPath and
    // NothingFolder captions are replaced once the binding has been constructed.
    return {
        menu("mFile", "ファイル(&F)"),
        item("mFileOpen", "サウンドファイルを開く(&O)...", "Ctrl+O"),
        item("mFileReOpen", "サウンドファイルの再読み込み(&R)", "Ctrl+R"),
        item("mFileFolderSoundFileOpen", "フォルダ内のサウンドファイルを開く(&F)..."),
        item("mFileClose", "サウンドファイルを閉じる(&C)"),
        sep(),
        item("mFileSongListOpen", "Song Listから開く(&S)...", "Ctrl+S"),
        item("mFileOpenOrignalSoft", "サウンドファイルを関連付け先で開く(&J)", "Ctrl+J"),
        sep(),
        menu("mFileHistoryFile", "最近開いたファイルを開く"),
        item("mFileHistoryFileNum_0", "1 - NothingPath"),
        item("mFileHistoryFileNum_1", "2 - NothingPath"),
        item("mFileHistoryFileNum_2", "3 - NothingPath"),
        item("mFileHistoryFileNum_3", "4 - NothingPath"),
        item("mFileHistoryFileNum_4", "5 - NothingPath"),
        end(),
        menu("mFileHistoryFolder", "最近開いたフォルダから開く"),
        item("mFileHistoryFolderNum_0", "1 - NothingFolder"),
        item("mFileHistoryFolderNum_1", "2 - NothingFolder"),
        item("mFileHistoryFolderNum_2", "3 - NothingFolder"),
        end(),
        sep(),
        item("mFileSongAsSave", "登録されている曲名を保存(&A)...", "Ctrl+A"),
        item("mFilem3uSave", "Song Listをm3u形式で保存(&M)..."),
        sep(),
        item("mFileEncode", "ファイルのエンコード(&E)...", "Ctrl+E"),
        item("mFileDecode", "ファイルのデコード(&D)...", "Ctrl+D"),
        sep(),
        menu("mFileConvert", "ファイルのコンバート(&C)"),
        item("mFileChangeRMP", "MP3形式をRMP形式に変更(&R)..."),
        item("mFileChangeMP3", "RMP形式をMP3形式に変更(&M)..."),
        end(),
        sep(),
        item("mFileApplicationEnd", "Lirandelの終了(&X)"),
        end(),

        menu("mEdit", "編集(&E)"),
        item("mProperty", "プロパティを開く(&P)...", "Ctrl+P"),
        sep(),
        item("mTagEdit", "再生曲のタグ編集(&T)...", "Ctrl+T"),
        sep(),
        item("GraphicEqualizerEdit", "グラフィックイコライザーの編集(&G)...", "Ctrl+G"),
        sep(),
        item("mEditUndoPitch", "ピッチを初期値に戻す(&P)"),
        item("mEditGraphicEqualizer", "グラフィックイコライザーの初期化(&G)"),
        item("mEditPlayCountAllCrear", "再生回数を初期化する(&C)"),
        sep(),
        menu("mEditHystoryDelete", "履歴の消去"),
        item("mEditAllHystoryFileDelete", "全ての履歴ファイルを消去する(&A)"),
        sep(),
        item("mEditTitleHystoryDelete", "曲名検索の履歴を消去"),
        item("mEditMusicHystoryDelete", "アーティストの履歴を消去"),
        item("mEditAlbumHystoryDelete", "アルバム名の履歴を消去"),
        end(),
        sep(),
        item("mEditWaveVolumeMAXValue", "WAVEボリュームを最大値にする(&W)..."),
        item("mEditLRDVolumeMAXValue", "LRDボリュームを最大値にする(&P)..."),
        sep(),
        item("mEditSave", "現在の状態を保存する(&S)"),
        end(),

        menu("mView", "表示(&V)"),
        check("mViewSmallTaskTray", "最小化時にタスクトレイに収納", "Ctrl+F1"),
        check("mViewNoTitle", "タイトル/アーティストの非表示", "Ctrl+F2"),
        check("mViewTagGenreNumberView", "タグのジャンル番号を表示する", "Ctrl+F3", true),
        check("mViewTitleStop", "下のタイトルの動作を停止する", "Ctrl+F4"),
        sep(),
        menu("mViewPlayTime", "演奏時間の表示(&T)"),
        check("mViewNormalTime", "経過時間の表示(&N)", "", true),
        check("mViewUnNormalTime", "残り時間の表示(&U)"),
        end(),
        menu("mViewMusicTime", "全体時間の表示(&A)"),
        check("mViewMinSecTime", "分/秒表示(&M)", "", true),
        check("mViewSecTime", "秒数表示(&S)"),
        end(),
        menu("mViewEffectSpeedValue", "視覚エフェクトの表示スピード(&S)"),
        check("mViewEffectSpeed_0", "1 - 超高速"),
        check("mViewEffectSpeed_1", "2 - 高速"),
        check("mViewEffectSpeed_2", "3 - 通常", "", true),
        end(),
        menu("mViewEffectSet", "視覚エフェクトの表示(&E)"),
        check("mViewEffect01", "1 - 視覚エフェクト1", "", true),
        check("mViewEffect02", "2 - 視覚エフェクト2"),
        check("mViewEffect03", "3 - 視覚エフェクト3"),
        check("mViewEffect04", "4 - 視覚エフェクト4"),
        check("mViewEffect05", "5 - 視覚エフェクト5"),
        check("mViewEffect06", "6 - 視覚エフェクト6"),
        end(),
        menu("mViewEffectColorChange", "視覚エフェクトの色変更(&C)"),
        check("mViewColorNum_0", "1 - 黄色から橙へ", "", true),
        check("mViewColorNum_1", "2 - 白からピンクへ"),
        check("mViewColorNum_2", "3 - 水色から青へ"),
        check("mViewColorNum_3", "4 - 緑から黒へ"),
        end(),
        sep(),
        item("mViewAppFolder", "格納フォルダを開く", "Ctrl+F"),
        item("mViewVolumeControl", "ボリュームコントロール(&V)", "Ctrl+V"),
        sep(),
        item("mViewUpdate", "最新の情報に更新(&U)", "F5"),
        end(),

        menu("mSetting", "設定(&S)"),
        check("mSetCash", "キャッシュ再生を可能にする(&C)", "Ctrl+C"),
        check("mSetResume", "終了時の再生位置から再開する(&E)"),
        check("mSetFistPlay", "開いたファイルを直ちに再生(&Y)", "Ctrl+Y", true),
        check("mSetNotPlayCount", "再生回数をカウントしない(&N)", "Ctrl+N"),
        sep(),
        menu("mSetPlayMode", "再生設定(&P)"),
        check("mSetRepeatPlay", "リピート再生(&O)"),
        check("mSetTrackPlay", "トラック再生(&T)"),
        check("mSetRandomPlay", "ランダム再生(&R)"),
        end(),
        menu("mSetPlaySpeed", "再生速度設定(&S)"),
        check("mSetPlaySpeed01", "1倍速", "", true),
        check("mSetPlaySpeed02", "2倍速"),
        check("mSetPlaySpeed03", "3倍速"),
        end(),
        sep(),
        menu("mSetFadePlay", "フェード再生(&F)"),
        check("mSetFadeIn", "フィードイン(&I)"),
        check("mSetFadeOut", "フェードアウト(&O)"),
        end(),
        menu("mSetListTrack", "リストトラック再生(&L)"),
        check("mSetEndMusicFastReturn", "最後の曲が終わったら先頭に戻る(&R)", "", true),
        check("mSetFastMusicEndBack", "先頭の曲が終わったら最後に戻る(&B)", "", true),
        sep(),
        check("mSetUptoDown", "上から下へ流れる", "", true),
        check("mSetDowntoUp", "下から上へ流れる"),
        end(),
        menu("mSetRandomPlayMode", "ランダム再生(&R)"),
        check("mSetFileNot", "不明パスファイルは無視する(&Z)", "", true),
        check("mSetNotRemusic", "前回と同じ曲は無視する(&O)"),
        end(),
        menu("mSetReplayGain", "音量の均一化(&G)"),
        check("mSetReplayGainOff", "均一化しない(&N)", "", true),
        check("mSetReplayGainTrack", "トラックゲインで均一化(&T)"),
        check("mSetReplayGainAlbum", "アルバムゲインで均一化(&A)"),
        check("mSetReplayGainAuto", "再生設定に合わせて自動(&U)"),
        sep(),
        check("mSetReplayGainNoClip", "クリッピングを防ぐ(&C)", "", true),
        end(),
        sep(),
        check("mSetVolumeMute", "ボリュームをミュートする(&M)", "Ctrl+M"),
        end(),

        menu("mHelp", "ヘルプ(&H)"),
        item("mHelpFile", "ヘルプ(&H)", "Ctrl+H"),
        item("mHelpOnline", "オンラインヘルプ(&O)"),
        sep(),
        item("mHelpTesmarHomePage", "製作者のホームページへ", "Ctrl+F12"),
        item("mHelpVersion", "バージョン情報(&V)..."),
        end(),
    };
}

} // namespace

// Returns the same list on each call, by reference and read-only, so callers need no copy of their
// own.
const QList<MenuEntry> &MenuTable::mainWindow()
{
    // Built on the first call and kept until the program ends. C++ guarantees that a local static
    // is initialized once, even if several threads arrive here together.
    static const QList<MenuEntry> table = build();
    return table;
}

} // namespace ui
