// The version window as the program builds it: mHelpVersion shows it filled,
// the link turns orange under the pointer and opens the home page, OK hides it
// and clears VersionOpen; the Help items reach the shell.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "WindowsFixture.h"
#include "desktop/DesktopCommands.h"
#include "desktop/VersionInfo.h"
#include "ui/ClickLabel.h"
#include "ui/MainMenus.h"
#include "ui/VersionWindow.h"

namespace
{

TEST(VersionWindow, OpensFilledAndItsLinkAndOkWork)
{
    uitest::Windows w;
    ASSERT_EQ(w.start(), player::Startup::Result::Running);
    ui::VersionWindow &form6 = w.windows.form6;
    w.form1.menus().action(QStringLiteral("mHelpVersion"))->trigger();
    EXPECT_TRUE(form6.isVisible());
    EXPECT_EQ(w.places.VersionOpen(), 1);
    EXPECT_EQ(form6.size(), QSize(234, 122));
    const auto label = [&](const char *name) {
        return form6.findChild<QLabel *>(QString::fromLatin1(name))->text();
    };
    EXPECT_EQ(label("Label1"), desktop::VersionInfo::programLine());
    EXPECT_EQ(label("Label2"), QStringLiteral("VBMP3 - ") + QString::number(w.engine.getVersion()));
    EXPECT_EQ(label("Label5"), QStringLiteral("User："));
    EXPECT_EQ(label("Label6"), desktop::VersionInfo::userName());
    EXPECT_EQ(label("Label4"), desktop::DesktopCommands::homePageLinkText());

    auto *link = form6.findChild<ui::ClickLabel *>(QStringLiteral("Label4"));
    EXPECT_EQ(form6.linkColour(), QColor(0, 0, 255));
    QTest::mouseMove(link, QPoint(3, 3));
    QMouseEvent over(QEvent::MouseMove, QPointF(3, 3), link->mapToGlobal(QPointF(3, 3)), Qt::NoButton, {},
                     {});
    QCoreApplication::sendEvent(link, &over);
    EXPECT_EQ(form6.linkColour(), QColor(255, 160, 80));
    QMouseEvent body(QEvent::MouseMove, QPointF(5, 110), form6.mapToGlobal(QPointF(5, 110)), Qt::NoButton, {},
                     {});
    QCoreApplication::sendEvent(&form6, &body);
    EXPECT_EQ(form6.linkColour(), QColor(0, 0, 255));
    {
        QFile page(QDir(w.dir).filePath(QStringLiteral("lirandel-help.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    }
    QTest::mouseClick(link, Qt::LeftButton);
    // No web site yet: the link opens the help page beside the program.
    EXPECT_EQ(w.shell.opened.size(), 1);
    EXPECT_TRUE(w.shell.opened.value(0).endsWith(desktop::DesktopCommands::WebSite.isEmpty()
                                                     ? QStringLiteral("/lirandel-help.html")
                                                     : desktop::DesktopCommands::homePageAddress()))
        << w.shell.opened.value(0).toStdString();
    QFile::remove(QDir(w.dir).filePath(QStringLiteral("lirandel-help.html")));

    // A minimize of the main window hides it; a restore shows it again (its
    // flag is 1), the tray being out of reach here.
    w.form1.show();
    w.form1.showMinimized();
    EXPECT_FALSE(form6.isVisible());
    EXPECT_EQ(w.places.VersionOpen(), 1);
    w.form1.showNormal();
    EXPECT_TRUE(form6.isVisible());
    EXPECT_TRUE(w.form1.isVisible());

    auto *ok = form6.findChild<QPushButton *>(QStringLiteral("Command1"));
    EXPECT_TRUE(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(form6.isVisible());
    EXPECT_EQ(w.places.VersionOpen(), 0);

    // The Help and View items reach their commands: this program folder has
    // no help page, which the user is told.
    w.shell.opened.clear();
    w.form1.menus().action(QStringLiteral("mHelpFile"))->trigger();
    ASSERT_FALSE(w.prompts.boxes.isEmpty());
    EXPECT_EQ(w.prompts.boxes.constLast().lines.value(0), QStringLiteral("ヘルプファイルが見つかりません。"));
    w.form1.menus().action(QStringLiteral("mViewAppFolder"))->trigger();
    EXPECT_EQ(w.shell.opened, QStringList{w.dir});
}

} // namespace
