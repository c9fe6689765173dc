#include "ui/SubWindow.h"

#include <QCloseEvent>

#include "ui/Twips.h"
#include "ui/WindowFont.h"

namespace ui
{

SubWindow::SubWindow(const QString &name, const QString &caption, int widthTwips, int heightTwips,
                     QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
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

void SubWindow::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    emit moved(pos());
}

} // namespace ui
