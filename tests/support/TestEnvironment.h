#pragma once
#include <string>
#include <utility>
#include <vector>

// The environment of this test process, set the way each system does it.
// Sets name to value; an empty value removes the variable.
void SetEnvironment(const std::string& name, const std::string& value);
// The variable's value; false when it is not set.
bool GetEnvironment(const std::string& name, std::string* value);
// Points the user's config folder at folder, through the variable each system's UserConfigFolder
// reads (XDG_CONFIG_HOME on Linux, APPDATA on Windows).
void UseConfigFolder(const std::string& folder);
// The variables through which this system names the user's config, data and home folders and the
// temporary folder, each with a subfolder of folder as its value (the caller makes them).
std::vector<std::pair<std::string, std::string>> FolderVariablesIn(const std::string& folder);
// This process's id, which names its test folders apart from those of a copy running beside it.
long ProcessId();
