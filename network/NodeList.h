#pragma once
#include <string>
#include <vector>

// A list of FL-net node numbers as an engineer types it: "3,5-9" (spaces allowed around the
// numbers). Fills numbers sorted, each once, and singles with the numbers given alone (not in a
// range); false with why when the text is not such a list or names a number outside 1 to 254.
bool ParseNodeList(const std::string& text, std::vector<int>* numbers, std::string* why,
                   std::vector<int>* singles = nullptr);
// The numbers (sorted, each once) written back in the same form, runs joined: "1-3,7".
std::string NodeListText(const std::vector<int>& numbers);
