// Lirandel: builds the object graph, runs the start-up and the event loop.
// This is the one place that knows every concrete class.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "player/ProgramLogic.h"
#include "ui/ProgramWindows.h"
#include "ui/QtPrompts.h"
#include "ui/QtShell.h"
#include "ui/WindowFont.h"

int main(int argc, char **argv)
{
    // The main window repaints small bands many times a second (the title
    // strip every 18 ms, the effect area, the clock). Through X shared memory
    // every such repaint first waits for a round trip to the X server; sent
    // on the connection, the few kilobytes cost less. A setting of the user's
    // own stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lirandel"));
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
    player::ProgramLogic logic(dir, prompts, shell);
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

    form1.show();
    logic.openArguments(QCoreApplication::arguments().mid(1));
    return QApplication::exec();
}
