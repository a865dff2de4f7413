// The translations as a translator leaves them: every message in every language with the same
// values inserted, a source changed in the code showing up as a stale entry, and the language
// chosen by --lang, the menu's stored choice and the locale in that order. linksmithctl speaking
// the language chosen is tested with its commands (tests/cli/LanguageOptionTest.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/Language.h"
#include "model/Messages.h"

namespace {

// The values a text takes: %1..%9 each, and how many printf-style %d / %s slots it has.
std::multiset<std::string> Inserts(const std::string& text) {
    std::multiset<std::string> found;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        const char c = text[i + 1];
        if ((c >= '1' && c <= '9') || c == 'd' || c == 's') found.insert(text.substr(i, 2));
    }
    return found;
}

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(LINKSMITH_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Every id of the string table has its English text, the entry names the Japanese the program
// has now (a source changed since the translation shows as stale), takes the same inserts, and
// no entry is left for an id the table no longer has.
TEST(TranslationFileTest, EveryMessageHasItsTextInEveryLanguage) {
    const std::vector<std::string> languages = MessageLanguages();
    ASSERT_EQ(languages.front(), "ja");
    ASSERT_NE(std::find(languages.begin(), languages.end(), "en"), languages.end());
    const std::vector<int> ids = MessageIds();
    for (size_t l = 1; l < languages.size(); ++l) {
        SCOPED_TRACE(languages[l]);
        std::map<int, MessageTranslation> byId;
        std::set<std::string> sources;
        for (const MessageTranslation& e : MessageTranslations(languages[l])) {
            EXPECT_FALSE(e.text.empty()) << "empty text for " << e.id << " " << e.source;
            EXPECT_EQ(Inserts(e.text), Inserts(e.source)) << e.id << " " << e.source << " -> " << e.text;
            if (e.id == "-") {
                EXPECT_TRUE(sources.insert(e.source).second) << "twice: " << e.source;
                continue;
            }
            const int id = std::atoi(e.id.c_str());
            EXPECT_TRUE(byId.emplace(id, e).second) << "twice: " << e.id;
            EXPECT_FALSE(SourceMessageText(id).empty()) << "vanished: id " << e.id << " is no longer a message";
        }
        for (int id : ids) {
            auto it = byId.find(id);
            if (it == byId.end()) {
                ADD_FAILURE() << "no text for " << id << " " << SourceMessageText(id);
                continue;
            }
            EXPECT_EQ(it->second.source, SourceMessageText(id)) << "stale: the program's text of " << id
                                                                << " changed since it was translated";
            EXPECT_EQ(MessageTextIn(languages[l], id), it->second.text);
        }
    }
}

// The texts translated by their source are still texts of the status views, the network
// picture and the monitor, so none stays behind when the code changes them.
TEST(TranslationFileTest, EveryTextKeyedBySourceIsStillInTheCode) {
    std::string code;
    for (const char* file : {"status/CycleTimeView.cpp", "status/ErrorHistoryView.cpp", "status/ErrorStatusView.cpp",
                             "status/MessageSequenceView.cpp", "status/NetworkStatusView.cpp",
                             "status/NodeStatusView.cpp", "network/CommonMemoryMap.cpp",
                             "monitor/CapturePrompter.h"})
        code += ReadSource(file);
    ASSERT_FALSE(code.empty()) << LINKSMITH_SOURCE_DIR;
    for (const std::string& language : MessageLanguages()) {
        for (const MessageTranslation& e : MessageTranslations(language)) {
            if (e.id != "-") continue;
            EXPECT_NE(code.find('"' + e.source + '"'), std::string::npos) << "vanished: " << e.source;
        }
    }
}

TEST(LanguageChoiceTest, OptionThenStoredChoiceThenLocaleThenJapanese) {
    const LocaleVariables none;
    LocaleVariables english;
    english.lang = "en_US.UTF-8";
    EXPECT_EQ(ChooseLanguage("", "", none), "ja");
    EXPECT_EQ(ChooseLanguage("", "", english), "en");
    EXPECT_EQ(ChooseLanguage("", "ja", english), "ja") << "the menu's choice goes before the locale";
    EXPECT_EQ(ChooseLanguage("en", "ja", none), "en") << "--lang goes before the menu's choice";
    EXPECT_EQ(ChooseLanguage("", "xx", english), "en") << "a stored language the program lacks is passed over";

    LocaleVariables list;
    list.language = "fr:en_GB:ja";
    list.lang = "fr_FR.UTF-8";
    EXPECT_EQ(LanguageOfLocale(list), "en") << "the first language of LANGUAGE the program has";
    list.lcAll = "C";
    EXPECT_EQ(LanguageOfLocale(list), "") << "LC_ALL=C asks for no translation, whatever LANGUAGE says";
    LocaleVariables messages;
    messages.lang = "en_US.UTF-8";
    messages.lcMessages = "ja_JP.UTF-8";
    EXPECT_EQ(LanguageOfLocale(messages), "ja") << "LC_MESSAGES goes before LANG";
    EXPECT_EQ(KnownLanguageOf("en"), "en");
    EXPECT_EQ(KnownLanguageOf("english"), "");
    EXPECT_EQ(KnownLanguageOf("de_DE@euro"), "");
}
