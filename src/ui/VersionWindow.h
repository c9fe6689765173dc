#pragma once
// Form6, the version window: the program's and the engine's versions, the
// copyright line, the home page link (blue, orange under the pointer), the
// signed-in user and OK. Filled once, when it is created; a sub-window like
// the others (the close box and OK hide it and clear VersionOpen).
#include <functional>

#include "ui/SubWindow.h"

class QFrame;
class QLabel;
class QPushButton;

namespace ui
{

class ClickLabel;

class VersionWindow : public SubWindow
{
    Q_OBJECT
  public:
    // engineVersion gives vbmp3_getVersion's number; it is asked once, when
    // the window is first shown (the engine is loaded by then).
    explicit VersionWindow(std::function<int()> engineVersion, QWidget *parent = nullptr);

    // The link's colour now: blue, or orange while the pointer was last over it.
    QColor linkColour() const;

  signals:
    void linkClicked();
    void okPressed();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    void colourLink(const QColor &colour);

    std::function<int()> engineVersion;
    QLabel *label2 = nullptr;
    ClickLabel *label4 = nullptr;
    QFrame *line1 = nullptr;
    QColor shown;
};

} // namespace ui
