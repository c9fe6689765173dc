#pragma once
// Form2, the Song List window: the view selector, the list (which takes
// dropped files), the editing buttons, the position counter, the title search
// and the path strip, each at its twips place. Shown modally over the main
// window; it hides itself when the list asks (メイン画面, 再生, the close box).
// It copies the song list's entries and display record and forwards every
// event to the song list's commands.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace songlist
{
class SongList;
}

namespace ui
{

class ClickLabel;
class DropList;

class SongListWindow : public QDialog
{
    Q_OBJECT
  public:
    explicit SongListWindow(songlist::SongList &songs, QWidget *parent = nullptr);

    // Shows the window modally over its parent (the main window takes no input
    // until it hides again).
    void showModal();

    DropList *list1() const { return list; }

  signals:
    // Command5 "曲名保存..." (the program binds it to the name export).
    void namesExportRequested();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    bool entriesStale = false; // the list holds older entries than the song list
    int filledLoads = -1;      // the song list's listLoads() when the list was last filled
    QPushButton *button(const char *name, const QString &caption, int l, int t, int w, int h);
    void fillViews();
    void fillEntries();
    void showSelection(int index);
    void showDisplay();
    void fillHistory();
    void search();

    songlist::SongList &songs;
    QComboBox *combo1 = nullptr;
    DropList *list = nullptr;
    QComboBox *combo2 = nullptr;
    QRadioButton *option1 = nullptr;
    QRadioButton *option2 = nullptr;
    QLabel *label1 = nullptr;
    ClickLabel *label2 = nullptr;
    ClickLabel *picture1 = nullptr;
    QPushButton *command[13] = {};
};

} // namespace ui
