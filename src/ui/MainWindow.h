#pragma once
// Form1, the main window: the face (MainFace) under the menu bar (MainMenus),
// fixed size, no maximize button. The face is the layout's 6390 x 2700 twips;
// the menu bar and the desktop's frame come on top of it, so every control
// fits at its place. A close request is handed on (the exit routine decides);
// the window never closes itself.
#include <QMainWindow>

namespace ui
{

class MainFace;
class MainMenus;

class MainWindow : public QMainWindow
{
    Q_OBJECT
  public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    MainFace &face() const { return *faceWidget; }
    MainMenus &menus() const { return *menuItems; }

  signals:
    // The close box: the exit routine runs; the window stays until it ends.
    void closeRequested();
    // The window moved (frame position, pixels) or its minimized state changed.
    void moved(QPoint framePosition);
    void minimizedChanged(bool minimized);

  protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    MainFace *faceWidget;
    MainMenus *menuItems;
};

} // namespace ui
