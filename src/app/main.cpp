// Lirandel: builds the object graph, runs the start-up and the event loop.
// This is the one place that knows every concrete class.
#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "mediabus/Mpris.h"
#include "mediabus/OutsideFiles.h"
#include "mediabus/SingleInstance.h"
#include "program/ProgramLogic.h"
#include "ui/ProgramWindows.h"
#include "ui/QtPrompts.h"
#include "ui/QtShell.h"
#include "ui/WaylandStart.h"
#include "ui/WindowFont.h"

int main(int argc, char **argv)
{
    // The main window repaints small bands many times a second (the title
    // strip every 18 ms, the effect area, the clock). Through X shared memory
    // every such repaint first waits for a round trip to the X server; sent
    // on the connection, the few kilobytes cost less. A setting of the user's
    // own stands. Qt reads it as it connects; programs started from here
    // (a browser, a mixer) do not inherit it.
    const bool noSharedMemory = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (noSharedMemory)
        qputenv("QT_XCB_NO_MITSHM", "1");
    ui::WaylandStart::beforeApplication();
    QApplication app(argc, argv);
    ui::WaylandStart::afterApplication();
    if (noSharedMemory)
        qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setApplicationName(QStringLiteral("Lirandel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("lirandel"));
    QApplication::setFont(ui::WindowFont::standard());
    // The windows speak Japanese; so do Qt's own dialogs and buttons where the
    // system has Qt's translations.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
    // The program folder holds the engine and every data file.
    const QString dir = QCoreApplication::applicationDirPath();

    ui::QtPrompts prompts;
    ui::QtShell shell;

    // One player over one program folder: a second start hands its files to
    // the running one and ends.
    const QStringList files =
        mediabus::OutsideFiles::resolve(QCoreApplication::arguments().mid(1), QDir::currentPath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    mediabus::SingleInstance instance(dir, bus);
    if (const auto claim = instance.claim(); claim != mediabus::SingleInstance::Claim::First) {
        if (claim == mediabus::SingleInstance::Claim::Running && instance.handOver(files))
            return 0;
        prompts.message(
            common::MessageBox{QStringLiteral("Lirandel"),
                               {claim == mediabus::SingleInstance::Claim::Running
                                    ? QStringLiteral("起動しているLirandelが応答しません。")
                                    : QStringLiteral("このフォルダのLirandelは別の画面で起動しています。"),
                                QDir::toNativeSeparators(dir)},
                               common::MessageBox::Icon::Warning,
                               common::MessageBox::Buttons::Ok});
        return 1;
    }

    program::ProgramLogic logic(dir, prompts, shell);
    player::Startup &startup = logic.startup;

    ui::ProgramWindows windows(logic);
    ui::MainWindow &form1 = windows.form1;
    prompts.setMainWindow(&form1);
    prompts.setSongListWindow(&windows.form2);

    int exitCode = 0;
    QObject::connect(&startup, &player::Startup::quitRequested, &app,
                     [&] { QCoreApplication::exit(exitCode); });
    if (startup.run() == player::Startup::Result::Ended)
        return 1; // the engine or a data file failed; the box has told the user

    windows.showMain();

    // Files from outside: the command line, a second start, media controls.
    mediabus::OutsideFiles outside(logic.player, logic.songs, logic.opener, prompts);
    mediabus::Mpris mpris({logic.player, logic.sequencer, startup, logic.songs, logic.opener, outside});
    const auto raise = [&windows] { windows.bringBack(); };
    mpris.raiseWindow = raise;
    QObject::connect(&instance, &mediabus::SingleInstance::raiseRequested, &form1, raise);
    QObject::connect(&instance, &mediabus::SingleInstance::openRequested, &form1,
                     [&outside, raise](const QStringList &paths) {
                         raise();
                         outside.open(paths);
                     });
    mpris.registerOn(bus, QStringLiteral("instance") + mediabus::SingleInstance::folderKey(dir));
    instance.ready();
    if (!files.isEmpty())
        outside.open(files);
    return QApplication::exec();
}
