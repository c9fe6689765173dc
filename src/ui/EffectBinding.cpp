/*
 * Carries frames from the effect panel to the main window's area, and clicks and menu commands
 * back to the panel. A new frame only sets framePending and starts a timer; the title strip's next
 * move or the timer, whichever comes first, repaints once and resets both. Frames that arrive in
 * between merge into that repaint, because the area reads the panel's image as it stands. The
 * check marks are a copy of the panel's state, rewritten after each command and when the panel
 * reports a change.
 */
#include "ui/EffectBinding.h"

#include <QAction>
#include <QMenu>

#include "effects/EffectPanel.h"
#include "ui/EffectArea.h"
#include "ui/MainFace.h"
#include "ui/MainMenus.h"
#include "ui/MainWindow.h"
#include "ui/TitleStrip.h"

namespace ui
{

using effects::EffectPanel;

namespace
{
QString effectItem(int n)
{
    return QStringLiteral("mViewEffect0%1").arg(n);
}
QString speedItem(int i)
{
    return QStringLiteral("mViewEffectSpeed_%1").arg(i);
}
QString schemeItem(int i)
{
    return QStringLiteral("mViewColorNum_%1").arg(i);
}
} // namespace

EffectBinding::EffectBinding(MainWindow &w, EffectPanel &p, QObject *parent)
    : QObject(parent), window(w), panel(p)
{
    EffectArea *area = window.face().effectArea();
    // Handed over once: the area keeps the address, so frameChanged needs to carry no picture.
    area->setImage(&panel.area());
    connect(&panel, &EffectPanel::frameChanged, this, &EffectBinding::showFrame);
    // The strip moves every 18 ms while it scrolls; a frame rides along.
    shortly.setSingleShot(true);
    // Longer than the strip's 18 ms step, so a scrolling strip normally gets there first and the
    // timer serves the strip that stands still.
    shortly.setInterval(20);
    shortly.setTimerType(Qt::PreciseTimer);
    connect(&shortly, &QTimer::timeout, this, &EffectBinding::repaintArea);
    connect(window.face().titleStrip(), &TitleStrip::moved, this, [this] {
        if (framePending)
            repaintArea();
    });
    connect(area, &EffectArea::clicked, &panel, &EffectPanel::picture4Click);
    connect(area, &EffectArea::rightPressed, this, [this](QPoint at) {
        if (QMenu *m = window.menus().menu(QStringLiteral("mViewEffectSet")))
            m->popup(at);
    });
    connect(&panel, &EffectPanel::checksChanged, this, &EffectBinding::syncChecks);
    bindMenus();
    syncChecks();
}

void EffectBinding::bindMenus()
{
    // The command is copied into the stored lambda, since the one passed in is gone once
    // bindMenus() returns.
    const auto bind = [this](const QString &name, auto &&command) {
        window.menus().bind(name, this, [this, command] {
            command();
            syncChecks(); // Qt's own toggle of the item is overruled by the panel
        });
    };
    // Effects count from 1, speeds and schemes from 0, and the item names follow: the first ones
    // are mViewEffect01, mViewEffectSpeed_0 and mViewColorNum_0.
    for (int n = 1; n <= EffectPanel::Effects; ++n)
        bind(effectItem(n), [this, n] { panel.mViewEffect(n); });
    for (int i = 0; i < EffectPanel::Speeds; ++i)
        bind(speedItem(i), [this, i] { panel.mViewEffectSpeed(i); });
    for (int i = 0; i < EffectPanel::Schemes; ++i)
        bind(schemeItem(i), [this, i] { panel.mViewColorNum(i); });
}

void EffectBinding::syncChecks()
{
    const MainMenus &m = window.menus();
    for (int n = 1; n <= EffectPanel::Effects; ++n)
        if (QAction *a = m.action(effectItem(n)))
            a->setChecked(panel.effectChecked(n));
    for (int i = 0; i < EffectPanel::Speeds; ++i)
        if (QAction *a = m.action(speedItem(i)))
            a->setChecked(panel.speedChecked(i));
    for (int i = 0; i < EffectPanel::Schemes; ++i)
        if (QAction *a = m.action(schemeItem(i)))
            a->setChecked(panel.schemeChecked(i));
}

void EffectBinding::showFrame()
{
    if (!window.isVisible() || window.isMinimized())
        return;
    framePending = true;
    // A running timer is left alone; restarting it for each frame would put the repaint off for as
    // long as frames come faster than every 20 ms.
    if (!shortly.isActive())
        shortly.start();
}

void EffectBinding::repaintArea()
{
    framePending = false;
    shortly.stop();
    // Tested again because the window may have been hidden or minimized while the frame waited;
    // that frame is then dropped.
    if (window.isVisible() && !window.isMinimized())
        window.face().effectArea()->showNow();
}

} // namespace ui
