/*
 * Parses typed lists of node numbers such as 3,5-9 into sorted numbers, each once, and writes such
 * lists back with consecutive runs joined.
 */
#include "network/NodeList.h"

#include <algorithm>
#include <cctype>

#include "network/NetworkFile.h"

namespace {

// One node number at text[pos...]; advances pos. False when there is no digit or it is out of range.
bool Number(const std::string& text, size_t& pos, int* value) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    const size_t first = pos;
    long n = 0;
    // Digits stop being taken once n exceeds kHighestNodeNumber, so n cannot overflow; a digit
    // left over then makes the number count as bad.
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && n <= kHighestNodeNumber)
        n = n * 10 + (text[pos++] - '0');
    if (pos == first || (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))) return false;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    *value = static_cast<int>(n);
    // value is set even when out of range, but the caller stops at once on false.
    return n >= kLowestNodeNumber && n <= kHighestNodeNumber;
}

}  // namespace

bool ParseNodeList(const std::string& text, std::vector<int>* numbers, std::string* why, std::vector<int>* singles) {
    numbers->clear();
    if (singles) singles->clear();
    const std::string bad = "\"" + text + "\" is not a list of node numbers 1 to 254 such as 3,5-9";
    size_t pos = 0;
    for (;;) {
        int first = 0;
        int last = 0;
        if (!Number(text, pos, &first)) return *why = bad, false;
        last = first;
        if (pos < text.size() && text[pos] == '-') {
            ++pos;
            // A range must not run backwards: 9-5 is refused, while 5-5 gives one number and,
            // since last equals first, also counts as a single.
            if (!Number(text, pos, &last) || last < first) return *why = bad, false;
        }
        for (int n = first; n <= last; ++n) numbers->push_back(n);
        if (singles && last == first) singles->push_back(first);
        if (pos == text.size()) break;
        // Empty text and a trailing comma both fail at the next Number call, since no digit
        // follows.
        if (text[pos++] != ',') return *why = bad, false;
    }
    // Example: 9,3-5,4 gives 3,4,5,9.
    std::sort(numbers->begin(), numbers->end());
    numbers->erase(std::unique(numbers->begin(), numbers->end()), numbers->end());
    return true;
}

std::string NodeListText(const std::vector<int>& numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        if (!text.empty()) text += ",";
        text += std::to_string(numbers[i]);
        // A run of two is written with a comma, longer runs with a dash: 1,2,3,7,8 gives 1-3,7,8.
        // The input must be sorted for runs to be found.
        if (j > i) text += (j == i + 1 ? "," : "-") + std::to_string(numbers[j]);
        i = j + 1;
    }
    return text;
}
