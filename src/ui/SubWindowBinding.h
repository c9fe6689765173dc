#pragma once
// Binds a sub-window to its stored place and open flag: the close box clears
// the flag, the window follows its stored place and reports its moves.
#include <QObject>

#include "settings/WindowPlaces.h"

namespace ui
{

class SubWindow;

class SubWindowBinding : public QObject
{
    Q_OBJECT
  public:
    SubWindowBinding(SubWindow &window, settings::WindowPlaces &places, settings::WindowPlaces::Window which,
                     QObject *parent = nullptr);

    // Sets the open flag and shows the window in its normal state (the menu
    // commands that open it, and start-up for a flag stored as 1); a window
    // with no stored place first moves beside the main window.
    void open();

  private:
    // The stored place of the window's frame, fitted to the screen.
    QPoint storedPlace() const;

    SubWindow &window;
    settings::WindowPlaces &places;
    settings::WindowPlaces::Window which;
    bool reporting = false;
};

} // namespace ui
