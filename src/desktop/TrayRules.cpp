#include "TrayRules.h"

#include "desktop/Tray.h"
#include "settings/Options.h"

namespace desktop
{

using settings::WindowPlaces;

namespace
{
constexpr WindowPlaces::Window SubWindows[] = {WindowPlaces::Property, WindowPlaces::Graphic,
                                               WindowPlaces::Tag, WindowPlaces::Version};
}

TrayRules::TrayRules(settings::Options &o, WindowPlaces &p, Tray &t, Windows w, QObject *parent)
    : QObject(parent), options(o), places(p), tray(t), windows(std::move(w))
{
    connect(&tray, &Tray::clicked, this, [this] {
        if (hidden)
            restore();
    });
    // The notification area went away with the player in it: the player comes
    // back instead of staying out of reach.
    connect(&tray, &Tray::availabilityChanged, this, [this](bool available) {
        if (hidden && !available)
            restore();
    });
}

QString TrayRules::tip(const QString &title)
{
    const QString whole = QStringLiteral("Lirandel\n曲名：") + title;
    int bytes = 0;
    qsizetype end = 0;
    while (end < whole.size()) {
        const bool pair =
            whole[end].isHighSurrogate() && end + 1 < whole.size() && whole[end + 1].isLowSurrogate();
        const qsizetype next = end + (pair ? 2 : 1);
        const int size = int(whole.mid(end, next - end).toUtf8().size());
        if (bytes + size > TipBytes)
            break;
        bytes += size;
        end = next;
    }
    return whole.left(end);
}

void TrayRules::mainWindowStateChanged(bool nowMinimized)
{
    if (!nowMinimized) {
        // Hiding a minimized window withdraws it, which Qt reports as the end
        // of the minimized state: that is no restore while the window is
        // still hidden in the tray.
        if (hidden && windows.mainShown && !windows.mainShown())
            return;
        if (hidden) {
            // Restored some other way (the desktop's own window list).
            hidden = false;
            tray.hide();
        }
        showSubWindowsAgain();
        return;
    }
    if (!minimized) {
        // Only what the user had on the screen comes back at the restore (a
        // window whose flag is 1 but that closing the track hid stays hidden).
        minimized = true;
        for (WindowPlaces::Window w : SubWindows)
            away[w] = windows.subWindowShown ? windows.subWindowShown(w) : places.openFlag(w) == 1;
    }
    if (options.isOn(settings::Options::TaskTray) && !hidden && tray.isAvailable()) {
        tray.show(tip(windows.currentTitle ? windows.currentTitle() : QString()));
        // Hidden only when the icon is really there to bring it back.
        if (tray.isShown()) {
            hidden = true;
            if (windows.hideMain)
                windows.hideMain();
        }
    }
    for (WindowPlaces::Window w : SubWindows)
        if (windows.showSubWindow)
            windows.showSubWindow(w, false);
}

void TrayRules::showSubWindowsAgain()
{
    if (!minimized)
        return;
    minimized = false;
    for (WindowPlaces::Window w : SubWindows)
        if (away[w] && places.openFlag(w) == 1 && windows.showSubWindow)
            windows.showSubWindow(w, true);
    away.fill(false);
}

void TrayRules::restore()
{
    hidden = false;
    tray.hide();
    if (windows.showMainNormal)
        windows.showMainNormal();
    // The state change shows the sub-windows; a window that was hidden while
    // minimized may come back without one, so they are shown here as well.
    showSubWindowsAgain();
}

void TrayRules::bringBack()
{
    restore();
}

} // namespace desktop
