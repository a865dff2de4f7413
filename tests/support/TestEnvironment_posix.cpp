/*
 * The POSIX side of the test environment helpers: setenv, unsetenv and getenv for variables,
 * getpid for the process id, and XDG and HOME variables for the folders.
 */
#include "tests/support/TestEnvironment.h"

#include <unistd.h>

#include <cstdlib>

void SetEnvironment(const std::string& name, const std::string& value) {
    // An empty value removes the variable instead of setting it empty, so GetEnvironment then
    // returns false. The 1 passed to setenv overwrites an existing value.
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
}

bool GetEnvironment(const std::string& name, std::string* value) {
    const char* v = std::getenv(name.c_str());
    if (!v) return false;
    *value = v;
    return true;
}

void UseConfigFolder(const std::string& folder) { SetEnvironment("XDG_CONFIG_HOME", folder); }

std::vector<std::pair<std::string, std::string>> FolderVariablesIn(const std::string& folder) {
    // TEST_TMPDIR is GoogleTest's TempDir(); TMPDIR that of the C library, Qt and the programs.
    return {{"TEST_TMPDIR", folder + "/tmp"},
            {"TMPDIR", folder + "/tmp"},
            {"XDG_CONFIG_HOME", folder + "/config"},
            {"XDG_DATA_HOME", folder + "/data"},
            {"XDG_CACHE_HOME", folder + "/cache"},
            {"HOME", folder + "/home"}};
}

long ProcessId() { return static_cast<long>(getpid()); }
