#pragma once
// Frame3 of the Properties dialog, "Song Listのジャンル作成": the new genre's
// name (Text2) with "追加" (Command3), the view selector (Combo1, the same
// views as the Song List's) with "削除" (Command4). It copies the genre
// model's display record and forwards every event to its commands.
#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace songlist
{
class GenreLists;
class SongList;
} // namespace songlist

namespace ui
{

class GenreFrame : public QGroupBox
{
    Q_OBJECT
  public:
    // The frame is 2775 x 975 twips; the dialog places it.
    GenreFrame(songlist::GenreLists &genres, songlist::SongList &songs, QWidget *parent = nullptr);

  private:
    void fillViews();
    void showDisplay();

    songlist::GenreLists &genres;
    songlist::SongList &songs;
    QLineEdit *text2 = nullptr;
    QPushButton *command3 = nullptr;
    QComboBox *combo1 = nullptr;
    QPushButton *command4 = nullptr;
};

} // namespace ui
