/*
 * Wires the windows to the program's logic and decides when a sub-window may appear. Requests from
 * menus, the tag editor and start-up end in open(), which picks the window's binding. A start-up
 * request made while the main window is hidden is parked in opensAfterMain; showMain() then arms
 * MainShownWatch, whose first exposure event queues openWaiting() to empty the list. The logic
 * passed to the constructor is kept by reference in bindings and lambdas, so it must outlive their
 * use.
 */
#include "ui/ProgramWindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include "ui/MainMenus.h"

namespace ui
{

using W = settings::WindowPlaces;

// Runs before the event reaches its receiver, so the monitor is hurried before the command the
// input triggers. The base class returns false, so the input itself is passed on.
bool ProgramWindows::InputWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::Drop:
    case QEvent::Shortcut:
        monitor.hurry();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ProgramWindows::onMenu(const char *item, const std::function<void()> &command)
{
    form1.menus().bind(QString::fromLatin1(item), &form1, command);
}

// Members are built in header order, not in the order written here: form1 comes first as the
// parent of the others, logic before face and menus, tray before desktop. Destruction runs
// backwards, so the child windows are gone before form1.
ProgramWindows::ProgramWindows(program::ProgramLogic &p)
    : form2(p.songs, &form1), form3(p.options, p.properties, &form1),
      form4(QStringLiteral("Form4"), QStringLiteral("グラフィックイコライザー"), 5055, 2430, &form1),
      form5(p.tagEditor, p.tagCommands, &form1), form6([&p] { return p.engine.getVersion(); }, &form1),
      bind3(form3, p.places, W::Property), bind4(form4, p.places, W::Graphic), bind5(form5, p.places, W::Tag),
      bind6(form6, p.places, W::Version), logic{p.player, p.sequencer, p.startup,
                                                p.songs,  p.opener,    p.settings},
      face(form1, form2, logic), menus(form1.menus(), form2, logic), face4(form4),
      equalizer4(face4, form4, bind4, p.equalizer, form1.menus()),
      listMenus(form1.menus(), form2, p.songs, p.exports, p.histories),
      genreFrame(p.genres, p.songs, form3.genreFrameHost()), tray(form1.windowIcon()),
      desktop({form1, form3, form4, form5, form6, bind6, p.options, p.places, p.desktop, p.player.display(),
               tray}),
      effects(form1, p.effects), convertProgress(p.conversions, &form1),
      loudnessProgress(p.loudnessScan, form2), inputWatch(p.player.monitor()), mainShownWatch(*this)
{
    // A filter on the application object sees the events of every window, so new windows need no
    // hookup of their own.
    QCoreApplication::instance()->installEventFilter(&inputWatch);
    // Start-up shows the sub-windows whose open flag was stored as 1; before
    // the main window is on the screen they wait for it (showMain).
    p.startup.showWindow = [this](W::Window w) {
        if (form1.isVisible())
            open(w);
        else
            opensAfterMain.push_back(w);
    };
    onMenu("mProperty", [this] { open(W::Property); });
    // Does not open the window itself: here the Tag window follows from showRequested.
    onMenu("mTagEdit", [&p] { p.player.mTagEdit(); });
    QObject::connect(&p.tagEditor, &tags::TagEditorModel::showRequested, &form5, [this] { open(W::Tag); });
    // Closing the track hides the editor: one still waiting for the main
    // window is not shown after all.
    QObject::connect(&p.tagEditor, &tags::TagEditorModel::hideRequested, &form5,
                     [this] { std::erase(opensAfterMain, W::Tag); });
    onMenu("mEditMusicHystoryDelete", [&p] { p.tagCommands.deleteArtistHistory(); });
    onMenu("mEditAlbumHystoryDelete", [&p] { p.tagCommands.deleteAlbumHistory(); });
    onMenu("mFileEncode", [&p] { p.conversions.mFileEncode(); });
    onMenu("mFileDecode", [&p] { p.conversions.mFileDecode(); });
    onMenu("mFileChangeRMP", [&p] { p.conversions.mFileChangeRMP(); });
    onMenu("mFileChangeMP3", [&p] { p.conversions.mFileChangeMP3(); });
}

bool ProgramWindows::MainShownWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The first exposure: the window manager has framed and mapped the main
    // window, so its frame is known and windows transient for it stack over it.
    if (event->type() == QEvent::Expose && static_cast<QObject *>(windows.form1.windowHandle()) == watched &&
        windows.form1.windowHandle()->isExposed()) {
        // One exposure is enough; left installed, the filter would queue openWaiting() again at
        // later exposures.
        watched->removeEventFilter(this);
        // Queued, so the main window handles this exposure before any sub-window opens.
        QMetaObject::invokeMethod(
            this, [this] { windows.openWaiting(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void ProgramWindows::showMain()
{
    if (opensAfterMain.empty()) {
        form1.show();
        return;
    }
    // Forces the native window into being, as windowHandle() is null before that. The filter has
    // to be in place before show(), or the first exposure could be missed.
    form1.winId();
    form1.windowHandle()->installEventFilter(&mainShownWatch);
    form1.show();
}

void ProgramWindows::openWaiting()
{
    // The list is emptied first, so an open() that leads to a change of opensAfterMain cannot
    // disturb the loop. The flag is read again because it may have changed during the wait: with
    // Property and Tag waiting and Tag's flag now 0, only Property opens.
    const std::vector<W::Window> waiting = std::move(opensAfterMain);
    opensAfterMain.clear();
    for (W::Window w : waiting)
        if (logic.settings.places().openFlag(w) == 1)
            open(w);
}

void ProgramWindows::open(W::Window w)
{
    // A value without a sub-window binding here is ignored.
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
}

} // namespace ui
