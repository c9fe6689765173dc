/*
 * Checks how the settings file is read and written: which keys it holds and in what order, which
 * texts each key accepts, and what stays when a value is refused. Settings moves values between
 * the file and three other objects (Options, WindowPlaces and RecentMenus), besides some values it
 * holds itself. Most tests put raw bytes in the file, load them and look at those objects, or save
 * and look at the bytes. Round trips load the saved file into a second, fresh set of objects, so
 * that a value can only have come from the file.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/Options.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"

using settings::Options;
using settings::WindowPlaces;

namespace
{

// Gives each test an empty temporary folder and one set of settings objects. Nothing is loaded
// until the test asks for it.
struct SettingsTest : ::testing::Test {
    QTemporaryDir dir;
    Options options;
    WindowPlaces places;
    settings::RecentMenus recent;
    // Declared last because its initializer uses the four members above, which must exist before
    // it and be destroyed after it.
    settings::Settings store{dir.path(), options, places, recent};

    // Replaces the whole file with exactly these bytes. Without text mode nothing translates line
    // ends, so tests spell out CRLF themselves. A failed ASSERT leaves only this helper, not the
    // calling test.
    void write(const QByteArray &bytes)
    {
        QFile f(store.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Returns the raw bytes, so that checks can see CRLF. If the file cannot be opened the result
    // is empty.
    QByteArray read() const
    {
        QFile f(store.filePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The keys of the file in order, "Section/Key".
    QStringList keys() const
    {
        QStringList out;
        QString section;
        for (const QByteArray &line : read().split('\n')) {
            // Splitting at the line feed leaves the carriage return on the line; trimming removes
            // it, so the closing bracket is the last character of a section line.
            const QString l = QString::fromUtf8(line).trimmed();
            if (l.startsWith(QLatin1Char('[')))
                section = l.mid(1, l.size() - 2);
            else if (l.contains(QLatin1Char('=')))
                out << section + QLatin1Char('/') + l.section(QLatin1Char('='), 0, 0);
        }
        return out;
    }
};

// 14 keys here and 38 in the next list make the 52 that the size checks below start from.
const QStringList SettingKeys = {"MainLeft", "MainTop",  "Property", "PropertyLeft", "PropertyTop",
                                 "Graphic",  "GecoLeft", "GecoTop",  "Tag",          "TagLeft",
                                 "TagTop",   "Version",  "VerLeft",  "VerTop"};
// The order counts as much as the names, since a saved file is compared with these lists key by
// key. The spellings are the ones that stand in the file, so changing one here means changing the
// file format.
const QStringList OptionKeys = {"CashMode",
                                "AddCursor",
                                "RandomFileNo",
                                "OpenFileFastPlay",
                                "AddDirSelect",
                                "NothingBufferPlay",
                                "FileClseMsg",
                                "AppEndSave",
                                "ListIndexNumber",
                                "FileOpenAutoAdd",
                                "FastGEValueLoad",
                                "EqualizerType",
                                "LRDVolumeValue",
                                "HisFileFrag",
                                "HisFolderFrag",
                                "TaskTray",
                                "NoTitle",
                                "TagGenreNum",
                                "RepeatPlay",
                                "TrackPlay",
                                "RandomPlay",
                                "FadeIn",
                                "FadeOut",
                                "ListMode01",
                                "ListMode02",
                                "ListReturnMode01",
                                "ListReturnMode02",
                                "TitleStop",
                                "EqualMusic",
                                "ERed",
                                "EGreen",
                                "EBlue",
                                "EVar",
                                "ENum",
                                "EcoValue",
                                "ESN",
                                "FastDir",
                                "CashPath"};

// Builds the full key list of a saved file with the given number of history entries. For (2, 1)
// the keys HisFile01, HisFile02 and HisFolder01 come between CashPath and Resume.
QStringList expectedKeys(int files, int folders)
{
    QStringList out;
    for (const QString &k : SettingKeys)
        out << QStringLiteral("LRD Setting/") + k;
    for (const QString &k : OptionKeys)
        out << QStringLiteral("LRD Option/") + k;
    for (int i = 1; i <= files; ++i)
        out << QStringLiteral("LRD Option/HisFile0%1").arg(i);
    for (int i = 1; i <= folders; ++i)
        out << QStringLiteral("LRD Option/HisFolder0%1").arg(i);
    // The Resume keys came later: they follow everything the older files hold.
    for (const char *k : {"Resume", "ResumePosition", "ResumePlaying"})
        out << QStringLiteral("LRD Option/") + QLatin1String(k);
    // The even-loudness keys came after them.
    for (const char *k : {"ReplayGainMode", "ReplayGainPreamp", "ReplayGainUntagged", "ReplayGainNoClip"})
        out << QStringLiteral("LRD Option/") + QLatin1String(k);
    return out;
}

} // namespace

TEST_F(SettingsTest, WithoutAFileEveryValueKeepsItsDefaultAndTextsBecomeEmpty)
{
    // These texts are set first to show that a load replaces them: with no file they must become
    // empty and not keep what an earlier state left.
    options.setFastDir(QStringLiteral("/old"));
    recent.setFileCaption(0, QStringLiteral("/old.mp3"));
    store.CashPath = QStringLiteral("/x.mp3");
    store.LoadSettings();
    // Walks through all option keys, so a new key is covered without a change here.
    for (int k = 0; k < Options::KeyCount; ++k)
        EXPECT_EQ(options.value(Options::Key(k)), Options::defaultValue(Options::Key(k))) << k;
    EXPECT_TRUE(options.isOn(Options::TagGenreNum));
    EXPECT_TRUE(options.isOn(Options::AppEndSave));
    EXPECT_FALSE(options.isOn(Options::CashMode));
    EXPECT_EQ(store.effects.EqualizerType, 1);
    EXPECT_EQ(store.effects.ESN, 2);
    EXPECT_EQ(store.effects.ENum, 10);
    EXPECT_EQ(store.LRDVolumeValue, 100);
    EXPECT_TRUE(options.FastDir().isEmpty());
    EXPECT_TRUE(store.CashPath.isEmpty());
    EXPECT_TRUE(recent.fileCaption(0).isEmpty());
}

TEST_F(SettingsTest, APipeOrAFolderInTheFilesPlaceLoadsTheDefaultsAtOnce)
{
    // Opening a pipe to read would wait for a writer for ever.
    ASSERT_EQ(mkfifo(QFile::encodeName(store.filePath()).constData(), 0666), 0);
    store.LoadSettings();
    EXPECT_EQ(store.LRDVolumeValue, 100);
    EXPECT_TRUE(options.isOn(Options::AppEndSave));
    // The pipe has to go first, since a folder cannot be made under a name that is taken.
    ASSERT_TRUE(QFile::remove(store.filePath()));
    ASSERT_TRUE(QDir().mkdir(store.filePath()));
    store.LoadSettings();
    EXPECT_EQ(store.effects.ESN, 2);
}

TEST_F(SettingsTest, ASaveWritesExactlyTheKeysInOrderWithCrLf)
{
    // These two numbers decide how many history keys the save writes, here two files and one
    // folder.
    recent.setHisFileFrag(2);
    recent.setHisFolderFrag(1);
    store.SaveSettings();
    // Joined into one string so that a failure prints the two lists as text that can be compared
    // line by line.
    EXPECT_EQ(keys().join(QLatin1Char('\n')).toStdString(),
              expectedKeys(2, 1).join(QLatin1Char('\n')).toStdString());
    // 52 base keys, 3 Resume keys and 4 even-loudness keys, with no history.
    EXPECT_EQ(expectedKeys(0, 0).size(), 52 + 3 + 4);
    const QByteArray bytes = read();
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    // The line ends on both sides make this match a whole line and not the tail of a longer key.
    // On/off options are written as words, while CashMode, which has more than two states, is
    // written as a number.
    EXPECT_TRUE(bytes.contains("\r\nTagGenreNum=True\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nCashMode=0\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nENum=10\r\n"));
}

TEST_F(SettingsTest, ASaveLeavesOlderHistoryKeysAlone)
{
    // The count says 2 but five entries are present. All five are loaded; the count matters only
    // for the steps after that.
    write("[LRD Option]\r\nHisFileFrag=2\r\nHisFile01=/a.mp3\r\nHisFile02=/b.mp3\r\nHisFile03=/c.mp3\r\n"
          "HisFile04=/d.mp3\r\nHisFile05=/e.mp3\r\n");
    store.LoadSettings();
    EXPECT_EQ(recent.fileCaptions(), QStringList({"/a.mp3", "/b.mp3", "/c.mp3", "/d.mp3", "/e.mp3"}));
    recent.applyPlaceholders(); // what start-up does next
    // Index 2 is the third entry, the first one beyond the count of 2, so its caption becomes a
    // placeholder.
    EXPECT_EQ(recent.fileCaption(2), QStringLiteral("3 - NothingPath"));
    EXPECT_EQ(recent.fileCaption(4), QStringLiteral("5 - NothingPath"));
    recent.setFileCaption(0, QStringLiteral("/new.mp3"));
    store.SaveSettings();
    const QByteArray bytes = read();
    // The save writes the two counted entries and leaves the other three lines as they were.
    // Writing every caption would have put "3 - NothingPath" over /c.mp3.
    EXPECT_TRUE(bytes.contains("HisFile01=/new.mp3\r\nHisFile02=/b.mp3\r\nHisFile03=/c.mp3\r\n"
                               "HisFile04=/d.mp3\r\nHisFile05=/e.mp3\r\n"));
}

TEST_F(SettingsTest, HisFileFragNineIsWrittenBackWithNoHistoryKey)
{
    write("[LRD Option]\r\nHisFileFrag=9\r\n");
    store.LoadSettings();
    // An unusual count is kept as it is read. On saving it goes back unchanged, but no numbered
    // history key is written for it.
    EXPECT_EQ(recent.HisFileFrag(), 9);
    store.SaveSettings();
    EXPECT_TRUE(read().contains("\r\nHisFileFrag=9\r\n"));
    EXPECT_EQ(keys().size(), 52 + 3 + 4);
    // The 0 in the pattern keeps HisFileFrag itself from matching.
    EXPECT_TRUE(keys().filter(QStringLiteral("HisFile0")).isEmpty());
}

TEST_F(SettingsTest, EachFormAcceptsOnlyItsOwnTexts)
{
    // A refused text leaves the default, so expected is either the value read or that default.
    // CashMode takes 2 but not 5, and the empty ListMode01 stays at 1.
    struct Case {
        const char *key;
        const char *value;
        Options::Key option;
        int expected;
    } cases[] = {
        {"TaskTray", "1", Options::TaskTray, 1},       {"TaskTray", "FALSE", Options::TaskTray, 0},
        {"TaskTray", "maybe", Options::TaskTray, 0},   {"NoTitle", "tRuE", Options::NoTitle, 1},
        {"CashMode", "5", Options::CashMode, 0},       {"CashMode", "2", Options::CashMode, 2},
        {"AddCursor", "0", Options::AddCursor, 0},     {"AddCursor", "True", Options::AddCursor, 1},
        {"TagGenreNum", "0", Options::TagGenreNum, 0}, {"ListMode01", "", Options::ListMode01, 1},
    };
    for (const Case &c : cases) {
        // New objects for each case, so that a value accepted earlier cannot hide a refusal. They
        // share the folder, and so the file, with the fixture's store.
        Options fresh;
        WindowPlaces p;
        settings::RecentMenus r;
        settings::Settings s(dir.path(), fresh, p, r);
        write(QByteArray("[LRD Option]\r\n") + c.key + "=" + c.value + "\r\n");
        s.LoadSettings();
        EXPECT_EQ(fresh.value(c.option), c.expected) << c.key << "=" << c.value;
    }
}

TEST_F(SettingsTest, TaskTraySpellingsChangeTheOptionInTurn)
{
    // On from 1, off from "FALSE", and any other word leaves it as it was.
    write("[LRD Option]\r\nTaskTray=1\r\n");
    store.LoadSettings();
    EXPECT_TRUE(options.isOn(Options::TaskTray));
    write("[LRD Option]\r\nTaskTray=sometimes\r\n");
    store.LoadSettings();
    // The same objects are loaded again, so the refused word keeps the 1 of the previous load. In
    // the table test above a refused word falls back to 0, because the objects there are new.
    EXPECT_TRUE(options.isOn(Options::TaskTray));
    write("[LRD Option]\r\nTaskTray=FALSE\r\n");
    store.LoadSettings();
    EXPECT_FALSE(options.isOn(Options::TaskTray));
}

TEST_F(SettingsTest, PlacesAndNumbersLoadAndRoundTrip)
{
    // Set before the load so that the refused word for MainLeft has a value to leave in place; 300
    // can only come from here.
    places.setPlace(WindowPlaces::Main, {300, 450});
    // The sections and one key are written in a different case to show that names match regardless
    // of it.
    write("[lrd setting]\r\nMainLeft=word\r\nmaintop=-150\r\nTag=1\r\nTagLeft=1234.5\r\nVersion=300\r\n"
          "[LRD OPTION]\r\nERed=40000\r\nEGreen=-2\r\nEVar=16711935\r\nESN=1.5\r\nEcoValue=1,-2,3\r\n"
          "LRDVolumeValue=55\r\nFastDir=/music\r\nCashPath=/music/日本.mp3\r\n");
    store.LoadSettings();
    EXPECT_EQ(places.left(WindowPlaces::Main), 300); // a word keeps the place
    EXPECT_EQ(places.top(WindowPlaces::Main), -150);
    EXPECT_EQ(places.TagOpen(), 1);
    // 300 is above 255, so it is refused as a whole and not cut down to its low byte, which would
    // be 44.
    EXPECT_EQ(places.VersionOpen(), 0); // beyond an unsigned 8-bit value
    EXPECT_EQ(places.left(WindowPlaces::Tag), 1234.5);
    // 40000 is above 32767, the largest signed 16-bit value, so the default of 255 stays. The -2
    // for EGreen is within range and is taken.
    EXPECT_EQ(store.effects.ERed, 255); // beyond 16 bits
    EXPECT_EQ(store.effects.EGreen, -2);
    EXPECT_EQ(store.effects.EVar, 16711935);
    EXPECT_EQ(store.effects.ESN, 2); // 1.5 rounds to the even 2
    EXPECT_EQ(store.EcoValue, QStringLiteral("1,-2,3"));
    EXPECT_EQ(store.LRDVolumeValue, 55);
    EXPECT_EQ(options.FastDir(), QStringLiteral("/music"));
    EXPECT_EQ(store.CashPath, QStringLiteral("/music/日本.mp3"));

    store.SaveSettings();
    Options o2;
    WindowPlaces p2;
    settings::RecentMenus r2;
    settings::Settings again(dir.path(), o2, p2, r2);
    // Loads what was just saved into new objects. What matches afterwards has passed through the
    // file.
    again.LoadSettings();
    EXPECT_EQ(p2.place(WindowPlaces::Main), places.place(WindowPlaces::Main));
    EXPECT_EQ(p2.left(WindowPlaces::Tag), 1234.5);
    EXPECT_EQ(again.effects.EVar, 16711935);
    EXPECT_EQ(again.CashPath, store.CashPath);
    // The fraction of a window place is written out and not rounded to a whole number.
    EXPECT_TRUE(read().contains("\r\nTagLeft=1234.5\r\n"));
}

TEST_F(SettingsTest, AboutToSaveLetsOwnersHandOverTheirValues)
{
    // The signal comes before the values are written, and a directly connected slot runs inside
    // the emit. What it assigns is therefore part of the same save.
    QObject::connect(&store, &settings::Settings::aboutToSave, [&] {
        store.LRDVolumeValue = 35;
        store.CashPath = QStringLiteral("/now.mp3");
    });
    store.SaveSettings();
    EXPECT_TRUE(read().contains("\r\nLRDVolumeValue=35\r\n"));
    EXPECT_TRUE(read().contains("\r\nCashPath=/now.mp3\r\n"));
}

TEST_F(SettingsTest, GarbageFileLoadsWhatItCanAndSaveKeepsTheRest)
{
    QByteArray junk(4096, '\0');
    // 37 is odd, so (i * 37 + 11) % 256 runs through all 256 byte values before it repeats,
    // starting 11, 48, 85. The line feed alone is swapped for x, which keeps the junk free of line
    // feeds.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 37 + 11) % 256 == '\n' ? 'x' : (i * 37 + 11) % 256);
    write(junk + "\r\n[LRD Option]\r\nESN=0\r\n" + junk);
    store.LoadSettings();
    // 0 differs from the default of 2, so it must have been read from the good line between the
    // two blocks of junk.
    EXPECT_EQ(store.effects.ESN, 0);
    store.SaveSettings();
    // Saving works on the existing content and does not rewrite the file from nothing, so bytes it
    // cannot read are still there at the front.
    EXPECT_TRUE(read().startsWith(junk.left(100)));
    EXPECT_TRUE(read().contains("ESN=0\r\n"));
}

TEST(OptionsTest, EqualValueChangesNothingAndBoxesRefuseOtherStates)
{
    Options options;
    QSignalSpy spy(&options, &Options::changed);
    options.setOn(Options::AppEndSave, true); // already on
    // The signal reports a change, so setting an equal value must not send it.
    EXPECT_EQ(spy.count(), 0);
    // A refused state returns false and leaves the value at 0. The two toggles below therefore
    // start from 0, and the refusal adds no signal to the count of 2.
    EXPECT_FALSE(options.setValue(Options::CashMode, 5));
    EXPECT_EQ(options.value(Options::CashMode), 0);
    options.toggle(Options::CashMode);
    options.toggle(Options::CashMode);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<Options::Key>(), Options::CashMode);
    EXPECT_EQ(Options::keyName(Options::ListReturnMode02), QStringLiteral("ListReturnMode02"));
    EXPECT_EQ(Options::checkBoxNumber(Options::FastGEValueLoad), 12);
}

TEST(SettingsFailureTest, AnUnwritableFolderSavesNothingAndReportsNothing)
{
    Options options;
    WindowPlaces places;
    settings::RecentMenus recent;
    // The folder does not exist, so the load finds nothing to read and the save has nowhere to
    // write.
    settings::Settings store(QStringLiteral("/nonexistent/program/folder"), options, places, recent);
    store.LoadSettings();
    EXPECT_TRUE(options.isOn(Options::AppEndSave));
    store.SaveSettings();
    // SaveSettings returns nothing to check here, so the absence of the file is the evidence.
    EXPECT_FALSE(QFile::exists(store.filePath()));
}

// A path holding a line break cannot stand on one line of the file; written
// without its breaks it would name another file at the next start ("ab.mp3"
// for "a\nb.mp3", which may well exist), so such a path is not kept. The
// Japanese, quoted and comma names beside them are kept as they are.
TEST_F(SettingsTest, APathWithALineBreakIsNotKeptAndOtherNamesAre)
{
    // Three kinds of break: a line feed, a CRLF and a lone carriage return. After the CRLF in the
    // second path comes text that would read as a MainLeft key if it were written on a line of its
    // own.
    const QString broken[] = {QStringLiteral("/m/a\nb.mp3"), QStringLiteral("/m/a\r\nMainLeft=5.mp3"),
                              QStringLiteral("/m/c\r.mp3")};
    const QString kept = QStringLiteral("/m/曲 \"1\", 2.mp3");
    for (const QString &path : broken) {
        SCOPED_TRACE(path.toStdString());
        // A count of 2 makes the save write both entries, the broken one and the good one next to
        // it.
        recent.setHisFileFrag(2);
        recent.setHisFolderFrag(2);
        recent.setFileCaption(0, path);
        recent.setFileCaption(1, kept);
        recent.setFolderCaption(0, path);
        recent.setFolderCaption(1, QStringLiteral("/m/フォルダ"));
        options.setFastDir(path);
        store.CashPath = path;
        store.SaveSettings();

        // Loading into the same objects, which still hold the broken path, shows that the empty
        // texts really come from the file.
        store.LoadSettings();
        EXPECT_TRUE(store.CashPath.isEmpty());
        EXPECT_TRUE(options.FastDir().isEmpty());
        EXPECT_TRUE(recent.fileCaption(0).isEmpty());
        // The good name stays in the second place: dropping the first entry leaves it empty and
        // does not move the others up.
        EXPECT_EQ(recent.fileCaption(1), kept);
        EXPECT_TRUE(recent.folderCaption(0).isEmpty());
        EXPECT_EQ(recent.folderCaption(1), QStringLiteral("/m/フォルダ"));
        EXPECT_EQ(places.left(WindowPlaces::Main),
                  WindowPlaces().left(WindowPlaces::Main)); // nothing injected
        // This is the name that would result from joining the two halves of the first path.
        EXPECT_FALSE(read().contains("ab.mp3"));
    }
    // A path without a break is kept as it is.
    store.CashPath = kept;
    store.SaveSettings();
    store.LoadSettings();
    EXPECT_EQ(store.CashPath, kept);
}

namespace
{

TEST_F(SettingsTest, AWindowWithNoPlaceKeepsNoneThroughASave)
{
    // The equalizer's place is in the file, the version window's is not: the
    // version window still has none after a save and a load, so it opens at
    // its default place again instead of the screen's corner.
    write("[LRD Setting]\r\nGecoLeft=12810\r\nGecoTop=4320\r\n");
    store.LoadSettings();
    EXPECT_TRUE(places.isPlaced(WindowPlaces::Graphic));
    EXPECT_FALSE(places.isPlaced(WindowPlaces::Version));
    places.setPlace(WindowPlaces::Main, {0, 0}); // a place equal to the default is a place too
    store.SaveSettings();
    const QByteArray saved = read();
    // No place is written as a key with an empty value. A 0 there would be read back as a real
    // place in the corner.
    EXPECT_TRUE(saved.contains("\r\nVerLeft=\r\nVerTop=\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("\r\nGecoLeft=12810\r\nGecoTop=4320\r\n"));
    // A window put at 0, 0 on purpose does get its zeros, which is what tells it apart from a
    // window without a place.
    EXPECT_TRUE(saved.contains("MainLeft=0\r\nMainTop=0\r\n"));
    Options o2;
    WindowPlaces p2;
    settings::RecentMenus r2;
    settings::Settings again(dir.path(), o2, p2, r2);
    again.LoadSettings();
    EXPECT_FALSE(p2.isPlaced(WindowPlaces::Version));
    // The tag window was neither in the file nor placed by the test, so it has to come back
    // without a place too.
    EXPECT_FALSE(p2.isPlaced(WindowPlaces::Tag));
    EXPECT_TRUE(p2.isPlaced(WindowPlaces::Main));
    EXPECT_EQ(p2.place(WindowPlaces::Graphic), (WindowPlaces::Place{12810, 4320}));
}

} // namespace
TEST_F(SettingsTest, EvenLoudnessKeysRoundTripAndAnOlderFileKeepsTheDefaults)
{
    // An older file: no such keys, the defaults stay (off, 0 dB, 0 dB, no clipping).
    write("[LRD Option]\r\nCashMode=1\r\n");
    store.LoadSettings();
    EXPECT_EQ(store.loudness.mode(), settings::Loudness::Off);
    EXPECT_EQ(store.loudness.preampTenths(), 0);
    EXPECT_EQ(store.loudness.untaggedTenths(), 0);
    EXPECT_TRUE(store.loudness.preventClipping());

    store.loudness.setMode(settings::Loudness::Auto);
    // The values are tenths of a decibel: -35 is -3.5 dB and 60 is 6 dB. All four settings are
    // moved off their defaults, so a key that was not saved would show up after the reload.
    store.loudness.setPreampTenths(-35);
    store.loudness.setUntaggedTenths(60);
    store.loudness.setPreventClipping(false);
    store.SaveSettings();
    const QByteArray bytes = read();
    // The mode is written as its number, and Auto is 3. The gains are written as whole tenths,
    // which avoids a decimal point in the file.
    EXPECT_TRUE(bytes.contains("\r\nReplayGainMode=3\r\nReplayGainPreamp=-35\r\nReplayGainUntagged=60\r\n"
                               "ReplayGainNoClip=False\r\n"));

    Options otherOptions;
    WindowPlaces otherPlaces;
    settings::RecentMenus otherRecent;
    settings::Settings again{dir.path(), otherOptions, otherPlaces, otherRecent};
    again.LoadSettings();
    EXPECT_EQ(again.loudness.mode(), settings::Loudness::Auto);
    EXPECT_EQ(again.loudness.preampTenths(), -35);
    EXPECT_EQ(again.loudness.untaggedTenths(), 60);
    EXPECT_FALSE(again.loudness.preventClipping());

    // Hand-edited values out of range are refused, each on its own.
    const struct {
        // The cases mark the limits from both sides: 120 and -120 are taken, 121 and -121 are not,
        // and mode 4 is one above the highest. A text with no number in it and a far too large one
        // are refused as well.
        const char *text;
        int mode, preamp, untagged;
    } Cases[] = {
        {"ReplayGainMode=4\r\nReplayGainPreamp=121\r\nReplayGainUntagged=-121", 3, -35, 60},
        {"ReplayGainMode=1\r\nReplayGainPreamp=x\r\nReplayGainUntagged=-120", 1, -35, -120},
        {"ReplayGainMode=2\r\nReplayGainPreamp=120\r\nReplayGainUntagged=1e9", 2, 120, 60},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.text);
        Options o;
        WindowPlaces p;
        settings::RecentMenus r;
        settings::Settings s{dir.path(), o, p, r};
        // Starts from values that are not the defaults. A refused key must leave these in place,
        // so in the first case 3, -35 and 60 all survive; falling back to the default would give
        // 0.
        s.loudness.setMode(3);
        s.loudness.setPreampTenths(-35);
        s.loudness.setUntaggedTenths(60);
        write(QByteArray("[LRD Option]\r\n") + c.text + "\r\n");
        s.LoadSettings();
        // The three keys are judged separately: in the second case the mode and the untagged gain
        // are taken although the preamp between them is refused.
        EXPECT_EQ(s.loudness.mode(), c.mode);
        EXPECT_EQ(s.loudness.preampTenths(), c.preamp);
        EXPECT_EQ(s.loudness.untaggedTenths(), c.untagged);
    }
}
