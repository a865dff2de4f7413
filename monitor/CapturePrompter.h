#pragma once
#include <string>
#include <vector>

#include "model/Messages.h"
#include "model/Prompter.h"

// Keeps the last message the communication object reported, as text, instead of showing it: a
// monitor reads on its own thread for hours and says why a read failed in its own place.
class CCapturePrompter : public IPrompter {
public:
    PromptAnswer Show(int messageId, const std::vector<std::string>& inserts, PromptButtons buttons,
                      PromptIcon) override {
        // The communication error's message speaks of a transfer; a monitor only reads status.
        last = messageId == kCommErrorMessage
                   ? FormatLocalText("ｽﾃｰﾀｽ読出し時に通信ｴﾗｰが発生しました(Code:%1)", inserts)
                   : FormatMessage(messageId, inserts);
        // A monitor never confirms anything: questions are declined.
        return buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::No;
    }
    std::string last;

private:
    static constexpr int kCommErrorMessage = 32858;
};
