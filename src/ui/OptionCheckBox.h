#pragma once
// A check box that shows a box option's state (0 off, 1 on, 2 greyed) and,
// when the user clicks it, asks for the option to change instead of changing
// its own state: the option is the one value, the box only shows it. A greyed
// state only ever comes from a hand-edited settings file; a click never leads
// into it.
#include <QCheckBox>

namespace ui
{

class OptionCheckBox : public QCheckBox
{
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

    // Shows a box state 0, 1 or 2 (Qt numbers its states differently: 0
    // unchecked, 1 partial, 2 checked).
    void showState(int boxState);

  signals:
    // The user clicked the box (or pressed Space on it).
    void toggleRequested();

  protected:
    void nextCheckState() override;
};

} // namespace ui
