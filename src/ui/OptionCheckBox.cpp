#include "ui/OptionCheckBox.h"

namespace ui
{

void OptionCheckBox::showState(int boxState)
{
    const Qt::CheckState shown = boxState == 2   ? Qt::PartiallyChecked
                                 : boxState == 1 ? Qt::Checked
                                                 : Qt::Unchecked;
    // Only a greyed state needs the third state; without it a click can never
    // land there.
    setTristate(shown == Qt::PartiallyChecked);
    setCheckState(shown);
}

void OptionCheckBox::nextCheckState()
{
    emit toggleRequested();
}

} // namespace ui
