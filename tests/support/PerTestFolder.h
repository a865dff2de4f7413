#pragma once
// Every test in a folder of its own: made before the test starts, removed after it ends, with
// the temporary folder and the user's config, data and home folders of this process (and of the
// programs it starts) pointed into it. Two tests, or two copies of a test program, never meet
// in a file.
#include <string>

// Installs the listener that does it; the shared mains call it once, after InitGoogleTest.
void InstallPerTestFolders();
// The current test's temporary folder, empty when the test starts (::testing::TempDir() without the
// last separator); the user's folders are beside it.
std::string TestFolder();
// A path inside the current test's folder.
std::string TestPath(const std::string& name);
