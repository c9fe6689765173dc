#pragma once
// The four modeless sub-windows (Form3 Properties, Form4 equalizer, Form5 tag
// editor, Form6 version window): created hidden at start-up, then only shown
// and hidden until the program ends, so their controls keep their state. The
// close box hides the window and clears its open flag; the program's end
// takes them with the process, without a close. They are tool windows of the
// main window (SideWindows): over it, out of the taskbar, without minimize or
// maximize boxes.
#include <QDialog>

namespace ui
{

class SubWindow : public QDialog
{
    Q_OBJECT
  public:
    // objectName "Form3".., caption, outer size in twips (the client area: the
    // desktop's frame comes around it).
    SubWindow(const QString &name, const QString &caption, int widthTwips, int heightTwips,
              QWidget *parent = nullptr);

  signals:
    // The user closed the window with its close box (it is hidden already).
    void closedByUser();
    void moved(QPoint framePosition);
    // The window manager minimized the window anyway (some do, together with
    // the main window or through their own menus).
    void minimizedByDesktop();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void reject() override;
};

} // namespace ui
