/*
 * Assembles the fixed-size main window and turns its close, move and minimize events into signals,
 * leaving the response to whoever connects to them.
 */
#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "ui/MainFace.h"
#include "ui/MainMenus.h"
#include "ui/Pictures.h"
#include "ui/WindowFont.h"

namespace ui
{

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint)
{
    // Resources are registered first, since the icon and the face ask for their pictures while
    // this constructor runs.
    Pictures::registerResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lirandel"));
    setWindowIcon(Pictures::programIcon());
    setFont(WindowFont::standard());
    faceWidget = new MainFace(this);
    setCentralWidget(faceWidget);
    menuItems = new MainMenus(menuBar());
    menuBar()->setNativeMenuBar(false); // the bar belongs to the face, on every desktop
    // Fixed: the face's size plus the menu bar above it.
    const int barHeight = menuBar()->sizeHint().height();
    // The bar has not been laid out yet, so its size hint stands in for its height.
    setFixedSize(faceWidget->width(), faceWidget->height() + barHeight);
}

MainWindow::~MainWindow()
{
    // MainMenus is not a QObject, so no parent frees it; the actions it lists belong to the menus
    // themselves.
    delete menuItems;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit closeRequested();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    emit moved(pos());
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit minimizedChanged(isMinimized());
}

} // namespace ui
