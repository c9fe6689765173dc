#pragma once
// The conversion's progress window: modeless, owned by the main window. It
// shows what becomes what, a percent bar and a status line; an encode has a
// "中止" button. When the job ends the status says how: a finished job's
// window closes itself after a moment, one that failed, was refused or was
// stopped stays until the user closes it, so the reason is not missed.
// The window decides nothing: it shows convert::Conversions::job().
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace convert
{
class Conversions;
}

namespace ui
{

class ConvertWindow : public QWidget
{
    Q_OBJECT
  public:
    static constexpr int CloseAfterDoneMs = 3000;

    ConvertWindow(convert::Conversions &conversions, QWidget *owner);

    // Copies the job into the controls.
    void showJob();

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void started();
    void changed();

    convert::Conversions &conversions;
    QLabel *from = nullptr;
    QLabel *to = nullptr;
    QProgressBar *bar = nullptr;
    QLabel *status = nullptr;
    QPushButton *stop = nullptr;
    QPushButton *close = nullptr;
    QTimer closeTimer;
};

} // namespace ui
