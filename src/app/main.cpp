// Lirandel: builds the object graph, runs the start-up and the event loop.
// This is the one place that knows every concrete class.
#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "player/ProgramLogic.h"
#include "ui/MainMenuBinding.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowBinding.h"
#include "ui/QtPrompts.h"
#include "ui/QtShell.h"
#include "ui/SongListWindow.h"
#include "ui/SubWindow.h"
#include "ui/SubWindowBinding.h"
#include "ui/WindowFont.h"

int main(int argc, char **argv)
{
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
    player::Player &player = logic.player;
    player::Sequencer &sequencer = logic.sequencer;
    player::Startup &startup = logic.startup;
    songlist::SongList &songs = logic.songs;

    ui::MainWindow form1;
    prompts.setMainWindow(&form1);
    ui::SongListWindow form2(songs, &form1);
    // The sub-windows are created hidden now and only shown and hidden from
    // here on; their contents come with their own parts of the program.
    using W = settings::WindowPlaces;
    ui::SubWindow form3(QStringLiteral("Form3"), QStringLiteral("プロパティ"), 4110, 5190, &form1);
    ui::SubWindow form4(QStringLiteral("Form4"), QStringLiteral("グラフィックイコライザー"), 5055, 2430,
                        &form1);
    ui::SubWindow form5(QStringLiteral("Form5"), QStringLiteral("タグ編集"), 4470, 2535, &form1);
    ui::SubWindow form6(QStringLiteral("Form6"), QStringLiteral("バージョン情報"), 3510, 1830, &form1);
    ui::SubWindowBinding bind3(form3, logic.places, W::Property);
    ui::SubWindowBinding bind4(form4, logic.places, W::Graphic);
    ui::SubWindowBinding bind5(form5, logic.places, W::Tag);
    ui::SubWindowBinding bind6(form6, logic.places, W::Version);
    startup.showWindow = [&](W::Window w) {
        switch (w) {
        case W::Property:
            bind3.open();
            break;
        case W::Graphic:
            bind4.open();
            break;
        case W::Tag:
            bind5.open();
            break;
        case W::Version:
            bind6.open();
            break;
        default:
            break;
        }
    };

    const ui::Logic bound{player, sequencer, startup, songs, logic.opener, logic.settings};
    ui::MainWindowBinding face(form1, form2, bound);
    ui::MainMenuBinding menus(form1.menus(), form2, bound);

    int exitCode = 0;
    QObject::connect(&startup, &player::Startup::quitRequested, &app,
                     [&] { QCoreApplication::exit(exitCode); });
    if (startup.run() == player::Startup::Result::Ended)
        return 1; // the engine or a data file failed; the box has told the user

    form1.show();
    // A sound file named on the command line (a desktop file association, the
    // run script) is opened and played as a reopen of it would.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty()) {
        sequencer.setCurrentTrackPath(QFileInfo(args.constFirst()).absoluteFilePath());
        player.mFileReOpen();
    }
    return QApplication::exec();
}
