#pragma once
// Binds Form1's face to the logic: copies the main display record into the
// controls (texts, visibility, the strip's place, the volume picture, the mute
// note, the indicators, the seek line, the caption), hands the buttons, the
// time labels, the indicators and the seek bar to their commands, and keeps
// the window's place in the stored places. No decision is taken here.
#include <QObject>

#include "player/MainDisplay.h"
#include "ui/Logic.h"

namespace ui
{

class MainWindow;
class SongListWindow;

class MainWindowBinding : public QObject
{
    Q_OBJECT
  public:
    MainWindowBinding(MainWindow &window, SongListWindow &songList, const Logic &logic,
                      QObject *parent = nullptr);

    // Copies one part of the record (all of it with applyAll()).
    void apply(player::MainDisplay::Part part, int index);
    void applyAll();

  private:
    void applyLabel(int n);
    void connectControls();
    void followPlace();

    MainWindow &window;
    SongListWindow &songList;
    Logic logic;
    bool behind = false; // the record changed while the window was minimized
};

} // namespace ui
