#pragma once
// Every option of the program in one place: the check boxes of the Properties
// dialog (Check1..Check12) and the check marks of the main-window menus that are
// options. The dialog's boxes and the menu mirrors both show and change the one
// value held here; a window never keeps a copy.
//
// A check-box option holds the box state 0 (off), 1 (on) or 2 (greyed, only
// ever loaded from a hand-edited settings file); its menu mirror is ticked when
// the state is not 0. A menu option holds 0 or 1.
#include <QObject>
#include <QString>
#include <array>

namespace settings
{

class Options : public QObject
{
    Q_OBJECT
  public:
    // WARNING: the names are the keys of Setting.ini (keyName()); renaming one
    // loses the users' stored value.
    enum Key {
        // Properties dialog check boxes, Check1..Check12 in order.
        CashMode,          // Check1, menu mSetCash
        AddCursor,         // Check2
        RandomFileNo,      // Check3, menu mSetFileNot
        OpenFileFastPlay,  // Check4, menu mSetFistPlay
        AddDirSelect,      // Check5
        NothingBufferPlay, // Check6
        FileClseMsg,       // Check7
        AppEndSave,        // Check8
        ListIndexNumber,   // Check9
        HideSubWindows,    // Check10: not stored, off at every start
        FileOpenAutoAdd,   // Check11
        FastGEValueLoad,   // Check12
        // Main-window menu check marks.
        TaskTray,         // mViewSmallTaskTray
        NoTitle,          // mViewNoTitle
        TagGenreNum,      // mViewTagGenreNumberView
        RepeatPlay,       // mSetRepeatPlay
        TrackPlay,        // mSetTrackPlay
        RandomPlay,       // mSetRandomPlay
        FadeIn,           // mSetFadeIn
        FadeOut,          // mSetFadeOut
        ListMode01,       // mSetUptoDown
        ListMode02,       // mSetDowntoUp
        ListReturnMode01, // mSetEndMusicFastReturn
        ListReturnMode02, // mSetFastMusicEndBack
        TitleStop,        // mViewTitleStop
        EqualMusic,       // mSetNotRemusic
        NotPlayCount,     // mSetNotPlayCount: not stored, off at every start
        Resume,           // mSetResume: start-up reopens the last file where it was left
        KeyCount
    };
    Q_ENUM(Key)

    explicit Options(QObject *parent = nullptr);

    // A check box of the Properties dialog (state 0, 1 or 2).
    static bool isBox(Key key) { return key <= FastGEValueLoad; }
    // Kept in Setting.ini (all but HideSubWindows and NotPlayCount).
    static bool isStored(Key key) { return key != HideSubWindows && key != NotPlayCount && key < KeyCount; }
    // The option's name, which is also its settings key ("CashMode").
    static QString keyName(Key key);
    // The value at start-up before the settings are loaded.
    static int defaultValue(Key key);
    // The check box number (1..12) of a box option, 0 for a menu option.
    static int checkBoxNumber(Key key) { return isBox(key) ? int(key) + 1 : 0; }

    int value(Key key) const { return values[key]; }
    // The option is on; for a box option also what its menu mirror shows.
    bool isOn(Key key) const { return values[key] != 0; }

    // Sets the value. A box option accepts 0, 1 and 2 and refuses anything else
    // (false, nothing changes); a menu option takes any number, not 0 meaning on.
    // A value equal to the current one changes nothing and emits nothing.
    bool setValue(Key key, int value);
    void setOn(Key key, bool on) { setValue(key, on ? 1 : 0); }
    // The menu command of an option (and a click on its box): on becomes 0,
    // off becomes 1.
    void toggle(Key key) { setValue(key, isOn(key) ? 0 : 1); }

    // Text1 of the Properties dialog: the folder the Song List's add dialog
    // starts in while AddDirSelect is on (settings key FastDir).
    QString FastDir() const { return fastDir; }
    void setFastDir(const QString &folder);

    // Every option back to its start-up value (FastDir empty), with a signal for
    // each that changed.
    void resetToDefaults();

  signals:
    // One option changed; for FastDir the key is KeyCount.
    void changed(settings::Options::Key key);

  private:
    std::array<int, KeyCount> values{};
    QString fastDir;
};

} // namespace settings
