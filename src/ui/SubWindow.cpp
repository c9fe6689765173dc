#include "ui/SubWindow.h"

#include <QCloseEvent>

#include "ui/SideWindows.h"
#include "ui/Twips.h"
#include "ui/WindowFont.h"

namespace ui
{

SubWindow::SubWindow(const QString &name, const QString &caption, int widthTwips, int heightTwips,
                     QWidget *parent)
    // A tool window: window managers draw neither a minimize nor a maximize
    // box on it and keep it over the main window it belongs to.
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(name);
    setWindowTitle(caption);
    setFont(WindowFont::standard());
    setModal(false);
    setFixedSize(Twips::size(widthTwips, heightTwips));
}

void SubWindow::closeEvent(QCloseEvent *event)
{
    // The close box: hide, never destroy. Nothing else closes a sub-window;
    // when the program ends they go with the process, without closing.
    event->ignore();
    hide();
    emit closedByUser();
}

void SubWindow::reject()
{
    // Escape acts as the close box.
    hide();
    emit closedByUser();
}

void SubWindow::showEvent(QShowEvent *event)
{
    SideWindows::setDesktopHints(*this);
    QDialog::showEvent(event);
}

void SubWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        emit minimizedByDesktop();
}

void SubWindow::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    emit moved(pos());
}

} // namespace ui
