#include <QApplication>
#include <gtest/gtest.h>

// One main for every test executable: the Qt application object exists for the
// whole run, on the offscreen platform unless the caller chose another.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VBMP3_OUTPUT"))
        qputenv("VBMP3_OUTPUT", "null-fast");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
