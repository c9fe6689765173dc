// The help page, the addresses, the program folder and the mixer through the
// recorded shell: what is opened or started, and a clear message when the
// help page or every mixer is missing.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ScriptedPrompts.h"
#include "TestSupport.h"
#include "desktop/DesktopCommands.h"
#include "desktop/VersionInfo.h"

namespace
{

using desktop::DesktopCommands;

// Each test, and each mixer case, builds its own set, so recorded calls start empty and the
// temporary folder, which plays the program folder, holds no help page yet. `c` takes the other
// three in its initializer, so it must stay declared last: members are built in declaration order
// and destroyed in reverse.
struct Commands {
    QTemporaryDir dir;
    testsupport::ScriptedPrompts prompts;
    testsupport::RecordingShell shell;
    DesktopCommands c{dir.path(), prompts, shell};
};

TEST(DesktopCommands, HelpOpensThePageBesideTheProgramOrSaysItIsMissing)
{
    Commands t;
    t.c.mHelpFile();
    // ASSERT rather than EXPECT, because constFirst() below must not run on an empty list.
    ASSERT_EQ(t.prompts.titles().size(), 1);
    EXPECT_TRUE(t.prompts.boxes.constFirst()
                    .lines.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("ヘルプファイルが見つかりません")));
    EXPECT_TRUE(t.shell.opened.isEmpty());
    const QString page = QDir(t.dir.path()).filePath(QStringLiteral("lirandel-help.html"));
    QFile f(page);
    // Opening for writing creates the file; an empty page is enough, as only its path is compared.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    t.c.mHelpFile();
    EXPECT_EQ(t.shell.opened, QStringList{page});
    // The record is cumulative, so a count still at 1 means the second call added no message.
    EXPECT_EQ(t.prompts.titles().size(), 1);
}

TEST(DesktopCommands, WebItemsOpenTheHelpPageWhileThereIsNoSiteAndTheFolderOpensAsItIs)
{
    Commands t;
    const QString page = QDir(t.dir.path()).filePath(QStringLiteral("lirandel-help.html"));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    t.c.mHelpOnline();
    t.c.mHelpTesmarHomePage();
    t.c.mViewAppFolder();
    // Both settings of the constant are covered, so the test holds whether or not an address is
    // configured. The expected lists follow the order of the three calls above.
    if (DesktopCommands::WebSite.isEmpty()) {
        EXPECT_EQ(t.shell.opened, QStringList({page, page, t.dir.path()}));
        EXPECT_EQ(DesktopCommands::homePageLinkText(), QStringLiteral("lirandel-help.html"));
    } else {
        EXPECT_EQ(t.shell.opened, QStringList({DesktopCommands::onlineHelpAddress(),
                                               DesktopCommands::homePageAddress(), t.dir.path()}));
    }
    // No address of a site that does not exist, whichever way it is set.
    for (const QString &address : t.shell.opened)
        EXPECT_FALSE(address.contains(QStringLiteral(".example"))) << address.toStdString();
    EXPECT_TRUE(t.prompts.boxes.isEmpty());
}

TEST(DesktopCommands, TheFirstInstalledMixerStartsAndNoneGivesTheListLookedFor)
{
    // `installed` is what the lookup will find, and an empty `started` means a message is expected
    // instead. The order of names within a row does not matter, since the lookup only asks whether
    // a name is contained.
    const struct {
        QStringList installed;
        QString started;
        QStringList arguments;
    } cases[] = {
        {{"pavucontrol", "alsamixer", "x-terminal-emulator"}, "/usr/bin/pavucontrol", {}},
        {{"gnome-control-center", "systemsettings"}, "/usr/bin/gnome-control-center", {"sound"}},
        {{"alsamixer"}, "", {}}, // no terminal to show it in
        {{"alsamixer", "x-terminal-emulator"}, "/usr/bin/x-terminal-emulator", {"-e", "alsamixer"}},
        {{}, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.installed.join(QLatin1Char(',')).toStdString());
        Commands t;
        // Replaces the program lookup before the command runs, so the result does not depend on
        // what this machine has installed. An empty string means not found.
        t.c.findProgram = [&](const QString &name) {
            return c.installed.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
        };
        t.c.mViewVolumeControl();
        if (c.started.isEmpty()) {
            EXPECT_TRUE(t.shell.started.isEmpty());
            ASSERT_EQ(t.prompts.boxes.size(), 1);
            const QString text = t.prompts.boxes.constFirst().lines.join(QLatin1Char('\n'));
            // The message has to name every candidate along with its arguments, even in the row
            // where alsamixer is installed but has no terminal.
            for (const char *name : {"pavucontrol", "pwvucontrol", "gnome-control-center sound",
                                     "systemsettings kcm_pulseaudio", "alsamixer"})
                EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
        } else {
            ASSERT_EQ(t.shell.started.size(), 1);
            // The shell records a start as one string, program and arguments joined by spaces: the
            // fourth row gives "/usr/bin/x-terminal-emulator -e alsamixer".
            EXPECT_EQ(t.shell.started.constFirst(),
                      (QStringList{c.started} + c.arguments).join(QLatin1Char(' ')));
            EXPECT_TRUE(t.prompts.boxes.isEmpty());
        }
    }
}

TEST(VersionInfo, LinesCarryTheBuildsVersionTheEnginesNumberAndTheUser)
{
    // The expected numbers come from build macros, so a version change needs no edit here.
    EXPECT_EQ(
        desktop::VersionInfo::programLine(),
        QStringLiteral("Lirandel - %1.%2").arg(LIRANDEL_TEST_VERSION_MAJOR).arg(LIRANDEL_TEST_VERSION_MINOR));
    EXPECT_EQ(desktop::VersionInfo::engineLine(1234), QStringLiteral("VBMP3 - 1234"));
    // The name differs between machines, so only its presence can be checked.
    EXPECT_FALSE(desktop::VersionInfo::userName().isEmpty());
}

} // namespace

TEST(DesktopCommands, TheHelpPageSaysWhatTheConversionsDo)
{
    // Unlike the tests above, this reads the real page from the build's output folder, not a
    // temporary one.
    QFile page(testsupport::binDir() + QStringLiteral("/lirandel-help.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << "the build puts the help page beside the program";
    const QString text = QString::fromUtf8(page.readAll());
    // An existing target is asked about and replaced; MP1 and MP2 are refused.
    EXPECT_FALSE(text.contains(QStringLiteral("上書きしません")));
    // These phrases are matched literally, so rewording the page means changing them here too.
    EXPECT_TRUE(text.contains(QStringLiteral("置き換えてよいか確認し")));
    EXPECT_FALSE(text.contains(QStringLiteral("MPEG から WAV")));
    EXPECT_TRUE(
        text.contains(QStringLiteral("MP1・MP2 のファイルは再生できますが、WAV には変換できません。")));
    EXPECT_FALSE(text.contains(QStringLiteral(".example")));
}
