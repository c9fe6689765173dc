#pragma once
// Running a test as an unprivileged user, for the cases that need file modes to
// bind: root writes a file of mode 0444 and enters a folder of mode 0000, so as
// root such a test would prove nothing.
//
//     TEST_F(SongListFixture, ReadOnlyAllListEndsTheLoad)
//     {
//         if (testsupport::rerunAsUser())
//             return;
//         ... make the file read-only, check what the program does ...
//     }
//
// As any user but root, rerunAsUser() returns false at once and the test goes on
// in this process: mode 0444 is read-only for its owner, so the case runs here.
//
// As root it runs this same test again (by its full name) in a child process as
// the user unprivilegedUserName() and returns true; the caller returns at once.
// The child's result is this test's: its output is shown and its failure fails
// this test, a skip there skips this test with the child's reason, and a child
// that cannot start or runs no test fails it.
//
// The child runs from a temporary folder that user can enter, holding copies of
// this test program, the built engine library (and the other files of the build's
// bin folder the program needs) and the shared fixtures, so the checkout's own
// permissions never matter (a clone in a home folder of mode 0700 works). In the
// child, binDir() and fixturesDir() name those copies, HOME and TMPDIR are
// folders the user owns, so a test's temporary folders belong to that user.
//
// The fixture's SetUp runs in both processes; whatever the test needs must be
// made inside the test (or its SetUp), never handed over from the parent.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace testsupport
{

// Runs the current test again (by its full name, added to arguments as
// --gtest_filter) as program in child, which the caller has set up
// (environment, folder), and makes the child's result this test's: its output
// is shown, a skip there skips here, a failure, a crash or no test run fails
// here. who names the run in the messages (" as nobody (...)").
void runCurrentTestIn(QProcess &child, const QString &program, QStringList arguments, const std::string &who);

bool rerunAsUser();

// "nobody": the user the child runs as.
QString unprivilegedUserName();

} // namespace testsupport
