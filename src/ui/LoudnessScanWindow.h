#pragma once
// The Song List's loudness scan: the List1 context-menu item
// "曲の音量を測定する(&L)..." (mListLoudnessScan) and the scan's progress
// window, modeless over the Song List, with the song being read, how many are
// done, one bar for the whole scan and a "中止" button. The window decides
// nothing: it shows player::SongLoudnessScan::progress() and goes when the
// scan is over.
#include <QWidget>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

namespace player
{
class SongLoudnessScan;
}

namespace ui
{

class SongListWindow;

class LoudnessScanWindow : public QWidget
{
    Q_OBJECT
  public:
    LoudnessScanWindow(player::SongLoudnessScan &scan, SongListWindow &songList);

    // Copies the scan's progress into the controls.
    void showProgress();
    QAction *command() const { return scanAction; }

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    player::SongLoudnessScan &scan;
    QAction *scanAction = nullptr;
    QLabel *song = nullptr;
    QLabel *count = nullptr;
    QProgressBar *bar = nullptr;
    QPushButton *stop = nullptr;
};

} // namespace ui
