#pragma once
// The whole program's logic in a temporary program folder (the player tests'
// program: the real engine linked in beside it, scripted prompts) with every
// window bound to it, as the program builds them.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "ui/ProgramWindows.h"

namespace uitest
{

using testsupport::ProgramFolder;
using testsupport::writeToneWav;

// The folder is made before the program's logic is built in it.
struct WindowsFolder {
    ProgramFolder folder;
};

struct Windows : WindowsFolder, playertest::Program {
    Windows() : playertest::Program(folder) {}

    program::ProgramLogic &program = logic;
    // Every window, bound as the program binds it.
    ui::ProgramWindows windows{logic};
    ui::MainWindow &form1 = windows.form1;
    ui::SongListWindow &form2 = windows.form2;

    template <typename T = QWidget> T *control(const QString &name) const
    {
        return form1.findChild<T *>(name);
    }
};

} // namespace uitest
