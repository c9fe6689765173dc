#pragma once
// Helpers every test folder uses: where the shared sound fixtures and the built
// program live, and small sound files made on the spot.
#include <QString>

namespace testsupport {

// The folder of real sound files that no tool here can make; empty when missing.
QString fixturesDir();
// The folder holding the built program and libvbmp3.so.
QString binDir();

} // namespace testsupport
