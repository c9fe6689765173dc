#pragma once
// Setting.ini in the program folder: LoadSettings reads every key once at
// start-up into its owner, SaveSettings writes every key from its owner
// (mEditSave, the Properties dialog's OK, exit with AppEndSave on).
//
// Owners: the options (Options), the window places and open flags
// (WindowPlaces), the recent-file and recent-folder menus (RecentMenus), and
// the plain values below for the parts whose own models live elsewhere (the
// player's volume and current file, the equalizer text, the effect values).
// Those owners take their value after loaded() and give it back on
// aboutToSave(), which SaveSettings emits (direct connection) before writing.
//
// WARNING: the section names, key names, their order and the value forms are
// the stored format; changing any of them loses the users' settings.
#include <QObject>
#include <QString>

#include "Loudness.h"

namespace settings
{

class Options;
class WindowPlaces;
class RecentMenus;
class IniFile;

// The visual-effect values (their owner is the effect panel).
struct EffectValues {
    int EqualizerType = 1; // selected visual effect 1..6 (no equalizer setting)
    int ERed = 255;        // Int16
    int EGreen = 255;      // Int16
    int EBlue = 0;         // Int16
    int EVar = 65535;      // Int32
    int ENum = 10;         // Int8; 10: no colour scheme chosen yet
    int ESN = 2;           // Int8; effect speed 0..2
};

class Settings : public QObject
{
    Q_OBJECT
  public:
    static inline const QString SettingSection = QStringLiteral("LRD Setting");
    static inline const QString OptionSection = QStringLiteral("LRD Option");

    Settings(const QString &programDir, Options &options, WindowPlaces &places, RecentMenus &recent,
             QObject *parent = nullptr);
    ~Settings() override;

    QString filePath() const;

    // Reads every key of both sections in the file order (ESN before EcoValue)
    // into its owner. A missing key or a text its form does not accept leaves
    // the value as it was; a missing Text key (EcoValue, FastDir, CashPath and
    // the eight history captions) becomes empty. Emits loaded().
    void LoadSettings();
    // Emits aboutToSave(), then writes the 52 keys and the first HisFileFrag /
    // HisFolderFrag history keys, then the Resume keys and the even-loudness
    // keys, which came later and so stand after them in the section; every other line of the file is kept. A
    // file that cannot be written is left as it was; nothing is reported.
    void SaveSettings();
    // Empties the recent-file and recent-folder menus (placeholders, counts 0)
    // and their keys in Setting.ini (HisFileFrag, HisFolderFrag, HisFile01..05,
    // HisFolder01..03), leaving every other line of the file as it is. False
    // when the file could not be written; a missing file stays missing.
    bool clearRecentMenus();

    Options &options() { return opts; }
    WindowPlaces &places() { return windows; }
    RecentMenus &recent() { return menus; }

    // Values whose owners live in other folders (see the top of this file).
    EffectValues effects;
    QString EcoValue;         // equalizer slider positions "-3,0,12,...", leftmost first
    int LRDVolumeValue = 100; // the player's volume 0..100
    QString CashPath;         // CurrentTrackPath of the player
    // Where the Resume option takes up CashPath again: the position in whole
    // seconds, and whether it was playing (else it waits paused there).
    int ResumePosition = 0;
    bool ResumePlaying = false;
    // Even loudness; its keys came after the Resume keys and stand after them.
    Loudness loudness;

  signals:
    void loaded();
    void aboutToSave();

  private:
    void loadSettingSection(const IniFile &ini);
    void loadOptionSection(const IniFile &ini);
    void saveSettingSection(IniFile &ini) const;
    void saveOptionSection(IniFile &ini) const;

    QString dir;
    Options &opts;
    WindowPlaces &windows;
    RecentMenus &menus;
};

} // namespace settings
