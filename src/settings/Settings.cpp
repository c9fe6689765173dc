#include "Settings.h"

#include <QDir>
#include <QFileInfo>

#include "IniFile.h"
#include "Options.h"
#include "RecentMenus.h"
#include "ValueForm.h"
#include "WindowPlaces.h"

namespace settings
{

namespace
{

// The keys of one window. Loading and saving both walk the same rows, so a key changed here
// changes for both, and text stored under the old name is no longer found.
struct PlaceKeys {
    WindowPlaces::Window window;
    const char *flagKey; // nullptr for the main window
    const char *leftKey;
    const char *topKey;
};

// "LRD Setting" in file order.
constexpr PlaceKeys PlaceTable[] = {
    {WindowPlaces::Main, nullptr, "MainLeft", "MainTop"},
    {WindowPlaces::Property, "Property", "PropertyLeft", "PropertyTop"},
    {WindowPlaces::Graphic, "Graphic", "GecoLeft", "GecoTop"},
    {WindowPlaces::Tag, "Tag", "TagLeft", "TagTop"},
    {WindowPlaces::Version, "Version", "VerLeft", "VerTop"},
};

// The check boxes with a key, in file order (Check10 has none).
constexpr Options::Key BoxKeys[] = {
    Options::CashMode,        Options::AddCursor,         Options::RandomFileNo,    Options::OpenFileFastPlay,
    Options::AddDirSelect,    Options::NothingBufferPlay, Options::FileClseMsg,     Options::AppEndSave,
    Options::ListIndexNumber, Options::FileOpenAutoAdd,   Options::FastGEValueLoad,
};

// The menu options with a key, in file order.
constexpr Options::Key FlagKeys[] = {
    Options::TaskTray,   Options::NoTitle,    Options::TagGenreNum,      Options::RepeatPlay,
    Options::TrackPlay,  Options::RandomPlay, Options::FadeIn,           Options::FadeOut,
    Options::ListMode01, Options::ListMode02, Options::ListReturnMode01, Options::ListReturnMode02,
    Options::TitleStop,  Options::EqualMusic,
};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// A line break cannot stand inside one line of the file: written without it,
// the path would name another file (or none) at the next start, so a path
// holding one is not kept.
QString keptPath(const QString &path)
{
    // The key is still written, with an empty value, so the path stored before does not survive in
    // its place.
    return path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')) ? QString() : path;
}

QString historyKey(const char *stem, int index)
{
    // The index counts from 0 and the key from 1, padded to two digits: stem "HisFile" with index
    // 0 gives "HisFile01".
    return key(stem) + QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

template <typename Read> void readInto(const IniFile &ini, const QString &name, int &target, Read read)
{
    // The target is assigned only when the key exists and its text parses, so it must already hold
    // the value to keep otherwise.
    if (auto text = ini.value(Settings::OptionSection, name))
        if (auto v = read(*text))
            target = *v;
}

} // namespace

// Only references are kept, so the options, places and recent menus must outlive this object. The
// file is not read until LoadSettings is called.
Settings::Settings(const QString &programDir, Options &options, WindowPlaces &places, RecentMenus &recent,
                   QObject *parent)
    : QObject(parent), dir(programDir), opts(options), windows(places), menus(recent)
{
}

Settings::~Settings() = default;

QString Settings::filePath() const
{
    return QDir(dir).filePath(QStringLiteral("Setting.ini"));
}

void Settings::LoadSettings()
{
    IniFile ini(filePath());
    ini.load(); // a missing file reads as empty: every key is missing
    loadSettingSection(ini);
    loadOptionSection(ini);
    // Sent last, so its listeners find both sections read. The owners' own change signals fire
    // earlier, while later keys are still to come.
    emit loaded();
}

void Settings::loadSettingSection(const IniFile &ini)
{
    for (const PlaceKeys &p : PlaceTable) {
        // The main window has no open flag, so its row skips this step. Flag, left and top are
        // read independently: a bad left does not stop top from loading.
        if (p.flagKey)
            if (auto text = ini.value(SettingSection, key(p.flagKey)))
                if (auto v = ValueForm::readInt8(*text))
                    windows.setOpenFlag(p.window, *v);
        if (auto text = ini.value(SettingSection, key(p.leftKey)))
            if (auto v = ValueForm::readPlace(*text))
                windows.setLeft(p.window, *v);
        if (auto text = ini.value(SettingSection, key(p.topKey)))
            if (auto v = ValueForm::readPlace(*text))
                windows.setTop(p.window, *v);
    }
}

void Settings::loadOptionSection(const IniFile &ini)
{
    auto option = [&](const QString &name) { return ini.value(OptionSection, name); };
    for (Options::Key k : BoxKeys)
        if (auto text = option(Options::keyName(k)))
            if (auto v = ValueForm::readBox(*text))
                opts.setValue(k, *v); // a state the box refuses leaves it as it was

    readInto(ini, key("EqualizerType"), effects.EqualizerType, ValueForm::readInt32);
    readInto(ini, key("LRDVolumeValue"), LRDVolumeValue, ValueForm::readInt32);
    int files = menus.HisFileFrag();
    int folders = menus.HisFolderFrag();
    readInto(ini, key("HisFileFrag"), files, ValueForm::readInt8);
    readInto(ini, key("HisFolderFrag"), folders, ValueForm::readInt8);
    menus.setHisFileFrag(files);
    menus.setHisFolderFrag(folders);

    for (Options::Key k : FlagKeys)
        if (auto text = option(Options::keyName(k)))
            if (auto v = ValueForm::readFlag(*text))
                opts.setOn(k, *v);

    readInto(ini, key("ERed"), effects.ERed, ValueForm::readInt16);
    readInto(ini, key("EGreen"), effects.EGreen, ValueForm::readInt16);
    readInto(ini, key("EBlue"), effects.EBlue, ValueForm::readInt16);
    readInto(ini, key("EVar"), effects.EVar, ValueForm::readInt32);
    readInto(ini, key("ENum"), effects.ENum, ValueForm::readInt8);
    // ESN comes before EcoValue when loading, as it always did.
    readInto(ini, key("ESN"), effects.ESN, ValueForm::readInt8);
    EcoValue = option(key("EcoValue")).value_or(QString());
    opts.setFastDir(option(key("FastDir")).value_or(QString()));
    CashPath = option(key("CashPath")).value_or(QString());

    // The Resume keys came after the others; a file without them keeps the defaults.
    if (auto text = option(Options::keyName(Options::Resume)))
        if (auto v = ValueForm::readFlag(*text))
            opts.setOn(Options::Resume, *v);
    readInto(ini, key("ResumePosition"), ResumePosition, ValueForm::readInt32);
    if (auto text = option(key("ResumePlaying")))
        if (auto v = ValueForm::readFlag(*text))
            ResumePlaying = *v;

    // The even-loudness keys came later still; a value out of range is refused
    // by its owner and leaves the default.
    int gain = loudness.mode();
    readInto(ini, key("ReplayGainMode"), gain, ValueForm::readInt32);
    loudness.setMode(gain);
    gain = loudness.preampTenths();
    readInto(ini, key("ReplayGainPreamp"), gain, ValueForm::readInt32);
    loudness.setPreampTenths(gain);
    gain = loudness.untaggedTenths();
    readInto(ini, key("ReplayGainUntagged"), gain, ValueForm::readInt32);
    loudness.setUntaggedTenths(gain);
    if (auto text = option(key("ReplayGainNoClip")))
        if (auto v = ValueForm::readFlag(*text))
            loudness.setPreventClipping(*v);

    // Every history key is read whatever the counts say.
    for (int i = 0; i < RecentMenus::FileItems; ++i)
        menus.setFileCaption(i, option(historyKey("HisFile", i)).value_or(QString()));
    for (int i = 0; i < RecentMenus::FolderItems; ++i)
        menus.setFolderCaption(i, option(historyKey("HisFolder", i)).value_or(QString()));
}

void Settings::SaveSettings()
{
    // Must come before the values are read below, since directly connected owners put their
    // current values into this object now.
    emit aboutToSave();
    IniFile ini(filePath());
    // setValue edits the text loaded here and save() writes that whole text. Without the load,
    // lines this class does not write would vanish from the file.
    ini.load();
    saveSettingSection(ini);
    saveOptionSection(ini);
    ini.save(); // a failure leaves the old file whole; nothing is reported
}

void Settings::saveSettingSection(IniFile &ini) const
{
    for (const PlaceKeys &p : PlaceTable) {
        if (p.flagKey)
            ini.setValue(SettingSection, key(p.flagKey), QString::number(windows.openFlag(p.window)));
        // A window that never had a place keeps none: its keys stay empty,
        // which reads back as no place, and it opens at its default place.
        const bool placed = windows.isPlaced(p.window);
        ini.setValue(SettingSection, key(p.leftKey),
                     placed ? ValueForm::writePlace(windows.left(p.window)) : QString());
        ini.setValue(SettingSection, key(p.topKey),
                     placed ? ValueForm::writePlace(windows.top(p.window)) : QString());
    }
}

void Settings::saveOptionSection(IniFile &ini) const
{
    auto put = [&](const QString &name, const QString &value) { ini.setValue(OptionSection, name, value); };
    auto putInt = [&](const char *name, int value) { put(key(name), QString::number(value)); };

    for (Options::Key k : BoxKeys)
        put(Options::keyName(k), QString::number(opts.value(k)));
    putInt("EqualizerType", effects.EqualizerType);
    putInt("LRDVolumeValue", LRDVolumeValue);
    putInt("HisFileFrag", menus.HisFileFrag());
    putInt("HisFolderFrag", menus.HisFolderFrag());
    for (Options::Key k : FlagKeys)
        put(Options::keyName(k), ValueForm::writeFlag(opts.isOn(k)));
    putInt("ERed", effects.ERed);
    putInt("EGreen", effects.EGreen);
    putInt("EBlue", effects.EBlue);
    putInt("EVar", effects.EVar);
    putInt("ENum", effects.ENum);
    put(key("EcoValue"), EcoValue);
    putInt("ESN", effects.ESN);
    put(key("FastDir"), keptPath(opts.FastDir()));
    put(key("CashPath"), keptPath(CashPath));

    // Only the filled history items; older keys beyond them stay in the file.
    const int n = menus.HisFileFrag();
    if (n >= 1 && n <= RecentMenus::FileItems)
        for (int i = 0; i < n; ++i)
            put(historyKey("HisFile", i), keptPath(menus.fileCaption(i)));
    const int m = menus.HisFolderFrag();
    if (m >= 1 && m <= RecentMenus::FolderItems)
        for (int i = 0; i < m; ++i)
            put(historyKey("HisFolder", i), keptPath(menus.folderCaption(i)));

    put(Options::keyName(Options::Resume), ValueForm::writeFlag(opts.isOn(Options::Resume)));
    putInt("ResumePosition", ResumePosition);
    put(key("ResumePlaying"), ValueForm::writeFlag(ResumePlaying));
    putInt("ReplayGainMode", loudness.mode());
    putInt("ReplayGainPreamp", loudness.preampTenths());
    putInt("ReplayGainUntagged", loudness.untaggedTenths());
    put(key("ReplayGainNoClip"), ValueForm::writeFlag(loudness.preventClipping()));
}

bool Settings::clearRecentMenus()
{
    // The counts go to 0 before the placeholders are applied: with a file count still at 2, the
    // first two items would keep their paths. The menus are cleared even when the file cannot be
    // written.
    menus.setHisFileFrag(0);
    menus.setHisFolderFrag(0);
    menus.applyPlaceholders();
    IniFile ini(filePath());
    // A missing file has nothing to clear and counts as success; one that exists but cannot be
    // read is a failure. Neither goes on to save(), which would write a file holding just the two
    // counts.
    if (!ini.load())
        return !QFileInfo::exists(filePath());
    ini.setValue(OptionSection, key("HisFileFrag"), QStringLiteral("0"));
    ini.setValue(OptionSection, key("HisFolderFrag"), QStringLiteral("0"));
    // Every caption key is emptied, whatever the counts said: LoadSettings
    // reads them all.
    auto empty = [&](const QString &name) {
        // setValue would append a missing key, so only keys already present are emptied. To
        // LoadSettings a missing and an empty caption key read the same.
        if (ini.value(OptionSection, name))
            ini.setValue(OptionSection, name, QString());
    };
    for (int i = 0; i < RecentMenus::FileItems; ++i)
        empty(historyKey("HisFile", i));
    for (int i = 0; i < RecentMenus::FolderItems; ++i)
        empty(historyKey("HisFolder", i));
    return ini.save();
}

} // namespace settings
