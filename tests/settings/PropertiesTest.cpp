// The Properties dialog's commands: the folder browser's start and title, what
// a chosen or cancelled folder does, OK and Cancel.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "settings/Options.h"
#include "settings/Properties.h"
#include "settings/RecentMenus.h"
#include "settings/Settings.h"
#include "settings/WindowPlaces.h"

namespace
{

using settings::Options;
using settings::WindowPlaces;

// Notes the title and start folder of a request, then lets the base class give the scripted
// answer.
struct FolderPrompts : testsupport::ScriptedPrompts {
    QStringList titles, starts;
    QString chooseFolder(const QString &title, const QString &start) override
    {
        titles << title;
        starts << start;
        return ScriptedPrompts::chooseFolder(title, start);
    }
};

// Declaration order matters: the settings are built from the options, places and menus above them,
// and the commands from the settings and prompts.
struct PropertiesTest : ::testing::Test {
    QTemporaryDir dir;
    FolderPrompts prompts;
    Options options;
    WindowPlaces places;
    settings::RecentMenus recent;
    settings::Settings s{dir.path(), options, places, recent};
    settings::Properties commands{s, prompts};
};

TEST_F(PropertiesTest, TheFolderBrowserStartsAtFastDirElseHome)
{
    // Switched off first, so that the test can tell a cancelled choice, which leaves it off, from
    // a real one, which turns it on.
    options.setOn(Options::AddDirSelect, false);
    prompts.folders << QString(); // cancelled
    commands.chooseFolder();
    EXPECT_EQ(prompts.starts.value(0), QDir::homePath());
    EXPECT_EQ(prompts.titles.value(0), QStringLiteral("Song Listで初期表示するフォルダを選択してください。"));
    EXPECT_TRUE(options.FastDir().isEmpty());
    EXPECT_FALSE(options.isOn(Options::AddDirSelect)) << "cancelling changes nothing";

    prompts.folders << QStringLiteral("/music/曲, \"a\"") + QChar(0) + QStringLiteral("junk");
    commands.chooseFolder();
    EXPECT_EQ(options.FastDir(), QStringLiteral("/music/曲, \"a\"")) << "cut at the first NUL";
    EXPECT_TRUE(options.isOn(Options::AddDirSelect));
    commands.chooseFolder(); // cancelled again
    // Index 2 is the third request: the browser now starts at the folder chosen before it.
    EXPECT_EQ(prompts.starts.value(2), QStringLiteral("/music/曲, \"a\""));

    // Clearing removes the folder but does not undo the option that choosing it had switched on.
    commands.clearFolder();
    EXPECT_TRUE(options.FastDir().isEmpty());
    EXPECT_TRUE(options.isOn(Options::AddDirSelect));
}

TEST_F(PropertiesTest, OkSavesEverySettingAndCancelSavesNothing)
{
    QSignalSpy hide(&commands, &settings::Properties::hideRequested);
    places.setOpenFlag(WindowPlaces::Property, 1);
    options.setOn(Options::NothingBufferPlay, true);
    commands.cancel();
    EXPECT_EQ(hide.count(), 1);
    EXPECT_EQ(places.PropertyOpen(), 0);
    EXPECT_FALSE(QFile::exists(s.filePath()));
    // Cancel writes no file, but it does not roll back either: the option changed before it stays
    // changed in memory.
    EXPECT_TRUE(options.isOn(Options::NothingBufferPlay));

    // Cancel has cleared the flag, so it is raised again to show that ok() clears it too.
    places.setOpenFlag(WindowPlaces::Property, 1);
    commands.ok();
    EXPECT_EQ(hide.count(), 2);
    QFile ini(s.filePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    // The flag must drop before the save. Saved the other way round, the file would hold
    // Property=1.
    EXPECT_TRUE(bytes.contains("\r\nProperty=0\r\n")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("\r\nNothingBufferPlay=1\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nEqualizerType=1\r\n")) << "every setting, not only the dialog's";
}

} // namespace
