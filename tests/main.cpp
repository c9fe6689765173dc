#include <QApplication>
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include <langinfo.h>

// One main for every test executable: the Qt application object exists for the
// whole run, on the offscreen platform unless the caller chose another.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VBMP3_OUTPUT"))
        qputenv("VBMP3_OUTPUT", "null-fast");
    // The tools the tests run (flac, metaflac, oggenc, id3v2, eyeD3) take and
    // print Japanese in the locale's encoding, as on a desktop. On a machine
    // with no UTF-8 locale chosen (a bare container) they and the tests run in
    // C.UTF-8.
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
