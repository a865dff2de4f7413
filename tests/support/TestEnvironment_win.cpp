/*
 * The Windows side of the test environment helpers, using the C runtime's wide-character
 * environment functions. Names and values pass through UTF-8/wide conversion, so non-ASCII folder
 * paths keep their characters. APPDATA, LOCALAPPDATA and USERPROFILE name the folders.
 */
#include "tests/support/TestEnvironment.h"

#include <process.h>

#include <cstdlib>

#include "platform/WinText.h"

void SetEnvironment(const std::string& name, const std::string& value) {
    // _wputenv_s with an empty value removes the variable, which gives the header's empty-value
    // rule without a branch.
    _wputenv_s(WideFromUtf8(name).c_str(), WideFromUtf8(value).c_str());
}

bool GetEnvironment(const std::string& name, std::string* value) {
    const wchar_t* v = _wgetenv(WideFromUtf8(name).c_str());
    if (!v) return false;
    *value = Utf8FromWide(v);
    return true;
}

void UseConfigFolder(const std::string& folder) { SetEnvironment("APPDATA", folder); }

std::vector<std::pair<std::string, std::string>> FolderVariablesIn(const std::string& folder) {
    // TEST_TMPDIR is GoogleTest's TempDir(); TMP and TEMP what GetTempPath gives the programs.
    return {{"TEST_TMPDIR", folder + "\\tmp"},
            {"TMP", folder + "\\tmp"},
            {"TEMP", folder + "\\tmp"},
            {"APPDATA", folder + "\\config"},
            {"LOCALAPPDATA", folder + "\\data"},
            {"USERPROFILE", folder + "\\home"}};
}

long ProcessId() { return static_cast<long>(_getpid()); }
