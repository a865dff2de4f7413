#pragma once
// linksmithctl run in this process, as a user runs it from a shell: what it printed on each
// stream and its exit status.
#include <iosfwd>
#include <string>
#include <vector>

struct CtlRun {
    int status = -1;
    std::string out;
    std::string err;
};

// args without the program's name; answers: what the user types at its questions (none: nobody
// is there to answer).
CtlRun RunCtl(std::vector<std::string> args, std::istream* answers = nullptr);
