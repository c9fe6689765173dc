/*
 * Joins windows and services that do not know one another by giving closures to the tray rules and
 * commands to the menu items. The tray rules act on the windows through those closures: they ask
 * whether a window is visible, then hide or show it, with subWindow turning a window's key into
 * the form. Signals bring the other direction: the main window's minimize state goes to the rules,
 * and a sub-window minimized on its own is brought back here.
 */
#include "ui/DesktopBinding.h"

#include "desktop/DesktopCommands.h"
#include "player/MainDisplay.h"
#include "ui/MainMenus.h"
#include "ui/MainWindow.h"
#include "ui/SideWindows.h"
#include "ui/SubWindowBinding.h"
#include "ui/VersionWindow.h"

namespace ui
{

using settings::WindowPlaces;

// The closures read p when they are called, and Parts holds references, so the windows and
// services in it must outlive this object. p is declared before rules in the class and is
// therefore ready when rules is built; keep that order.
DesktopBinding::DesktopBinding(const Parts &parts, QObject *parent)
    : QObject(parent), p(parts),
      rules(parts.options, parts.places, parts.tray,
            desktop::TrayRules::Windows{[this] { p.form1.hide(); },
                                        [this] {
                                            // Showing comes first, because activating a window
                                            // that is not visible has no effect.
                                            p.form1.showNormal();
                                            p.form1.raise();
                                            p.form1.activateWindow();
                                        },
                                        [this](WindowPlaces::Window w, bool visible) {
                                            if (SubWindow *s = subWindow(w)) {
                                                if (visible)
                                                    SideWindows::showNormal(*s);
                                                else
                                                    s->hide();
                                            }
                                        },
                                        [this] { return p.display.label(16); },
                                        [this](WindowPlaces::Window w) {
                                            const SubWindow *s = subWindow(w);
                                            return s && s->isVisible();
                                        },
                                        [this] { return p.form1.isVisible(); }})
{
    // A sub-window is never left minimized: with the main window on the
    // screen it comes straight back; with the main window minimized too, the
    // main window's minimize hides it and its restore shows it normal. The
    // main window's state is the X server's own: un-minimizing a sub-window
    // while the desktop minimizes the main window would bring both back.
    for (SubWindow *s : {&p.form3, &p.form4, &p.form5, static_cast<SubWindow *>(&p.form6)})
        connect(
            s, &SubWindow::minimizedByDesktop, this,
            [this, s] {
                // The call is queued, so the windows may have changed since the signal was sent;
                // their state is read afresh here.
                if (s->isVisible() && s->isMinimized() && p.form1.isVisible() &&
                    !SideWindows::minimizedNow(p.form1))
                    SideWindows::showNormal(*s);
            },
            Qt::QueuedConnection);
    connect(&p.form1, &MainWindow::minimizedChanged, &rules, &desktop::TrayRules::mainWindowStateChanged);

    desktop::DesktopCommands &c = p.commands;
    const struct {
        const char *item;
        std::function<void()> command;
    } items[] = {
        {"mHelpFile", [&c] { c.mHelpFile(); }},
        {"mHelpOnline", [&c] { c.mHelpOnline(); }},
        {"mHelpTesmarHomePage", [&c] { c.mHelpTesmarHomePage(); }},
        {"mHelpVersion", [this] { p.bind6.open(); }},
        {"mViewAppFolder", [&c] { c.mViewAppFolder(); }},
        {"mViewVolumeControl", [&c] { c.mViewVolumeControl(); }},
    };
    for (const auto &i : items)
        p.form1.menus().bind(QString::fromLatin1(i.item), this, i.command);
    // This slot clears the stored open flag and leaves hiding the window to others.
    connect(&p.form6, &VersionWindow::okPressed, this,
            [this] { p.places.setOpenFlag(WindowPlaces::Version, 0); });
    connect(&p.form6, &VersionWindow::linkClicked, this, [&c] { c.mHelpTesmarHomePage(); });
}

SubWindow *DesktopBinding::subWindow(WindowPlaces::Window w) const
{
    // A key without a case gives null: the show closure then does nothing and the visibility
    // closure answers false. A further sub-window needs its case here.
    switch (w) {
    case WindowPlaces::Property:
        return &p.form3;
    case WindowPlaces::Graphic:
        return &p.form4;
    case WindowPlaces::Tag:
        return &p.form5;
    case WindowPlaces::Version:
        return &p.form6;
    default:
        return nullptr;
    }
}

} // namespace ui
