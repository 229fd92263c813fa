// SPDX-License-Identifier: MIT
// The manual page against the code: every word that the option reader accepts is told in
// OPTIONS, and every text of the message catalogue that capsift prints is told, as it is
// printed, in MESSAGES. The page's source is read as a reader sees it: the font macros and
// escapes taken away, the lines run together and blanks closed up.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "abif/validation_rules.h"
#include "run/messages.h"
#include "run/options.h"
#include "support/program_run.h"

namespace capsift {
namespace {

// Runs of blanks, tabs and line ends as one blank.
std::string close_up(std::string_view text) {
    std::string out;
    for (char c : text) {
        bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (!blank) {
            out += c;
        } else if (!out.empty() && out.back() != ' ') {
            out += ' ';
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The arguments of a macro line, quotes taken off; the alternating-font macros (.BR,
// .IR, ...) join them without a blank.
std::string macro_arguments(std::string_view arguments, bool alternating) {
    std::string out;
    bool quoted = false;
    bool gap = false;
    for (char c : arguments) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            gap = true;
        } else {
            if (gap && !alternating && !out.empty()) {
                out += ' ';
            }
            gap = false;
            out += c;
        }
    }
    return out;
}

// What a line of the page's source shows.
std::string shown(std::string_view line) {
    if (!line.starts_with('.')) {
        return std::string(line);
    }
    std::size_t end = line.find(' ');
    std::string_view macro = line.substr(1, end == std::string_view::npos ? line.size() : end - 1);
    std::string_view arguments = end == std::string_view::npos ? "" : line.substr(end + 1);
    static const std::set<std::string_view> plain = {"B", "I", "SH", "SS", "TP"};
    static const std::set<std::string_view> alternating = {"BR", "RB", "BI", "IB", "IR", "RI"};
    if (plain.contains(macro) || alternating.contains(macro)) {
        return macro_arguments(arguments, alternating.contains(macro));
    }
    return "";
}

std::string manual_text(const std::string& source) {
    std::string text;
    std::size_t start = 0;
    while (start < source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string::npos) {
            end = source.size();
        }
        text += shown(std::string_view(source).substr(start, end - start));
        text += '\n';
        start = end + 1;
    }
    for (auto [escape, shows] : {std::pair{"\\-", "-"},
                                 {"\\&", ""},
                                 {"\\fB", ""},
                                 {"\\fI", ""},
                                 {"\\fR", ""},
                                 {"\\fP", ""},
                                 {"\\(aq", "'"},
                                 {"\\(dq", "\""},
                                 {"\\%", ""},
                                 {"\\e", "\\"}}) {
        text = replace_all(text, escape, shows);
    }
    return close_up(text);
}

// The text of one section of the page, from its heading to the next.
std::string manual_section(const char* heading) {
    const std::string source = capsift_test::read_file(std::filesystem::path(CAPSIFT_TEST_DATA) /
                                                       ".." / "man" / "capsift.1");
    const std::string opening = std::string("\n.SH ") + heading + "\n";
    std::size_t begin = source.find(opening);
    if (begin == std::string::npos) {
        return "";
    }
    std::size_t end = source.find("\n.SH ", begin + opening.size());
    return manual_text(source.substr(begin, end - begin));
}

bool is_word_character(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
}

// The word stands in the text on its own, not as a part of a longer word.
bool tells_word(const std::string& text, std::string_view word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool starts = at == 0 || !is_word_character(text[at - 1]);
        std::size_t after = at + word.size();
        bool ends = after == text.size() || !is_word_character(text[after]);
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

TEST(ManualPage, TellsEveryWordTheOptionReaderAccepts) {
    const std::string options = manual_section("OPTIONS");
    ASSERT_FALSE(options.empty());
    for (int i = 0; input_tokens[i][0] != '\0'; ++i) {
        EXPECT_TRUE(tells_word(options, input_tokens[i])) << input_tokens[i];
    }
}

// Texts that stand in their tables at their fixed places but that capsift never prints.
std::set<const char*> never_printed() {
    std::set<const char*> texts = {
        catalogue_text(tagerror::pointer_out_of_range), catalogue_text(tagerror::change_constant),
        catalogue_text(ioerror::cannot_read_file), catalogue_text(inicerror::failed),
        catalogue_text(vetrule::lane_number)};
    for (int i = 1; i < static_cast<int>(proginfo::count); ++i) {
        texts.insert(catalogue_text(static_cast<proginfo>(i)));
    }
    for (int i = 1; i < static_cast<int>(parameterserror::count); ++i) {
        texts.insert(catalogue_text(static_cast<parameterserror>(i)));
    }
    return texts;
}

// Every message table of the catalogue; a new table joins the list.
template <class Visit>
void for_each_message(Visit visit) {
    auto each = [&](const auto& table) {
        for (const auto& row : table) {
            visit(row.text);
        }
    };
    each(tagerrormsg);
    each(typeerrormsg);
    each(sizingerrormsg);
    each(ioerrormsg);
    each(loaderrormsg);
    each(mallocerrormsg);
    each(inicerrormsg);
    each(proginfomsg);
    each(parameterserrormsg);
    each(limiterrormsg);
    each(writeerrormsg);
    each(runlockerrormsg);
    each(samefileerrormsg);
    each(versionmsg);
    each(veterrormessage);
    each(alleleserrormsg);
    each(allelesinfomsg);
}

TEST(ManualPage, TellsEveryMessageThatCapsiftPrints) {
    const std::string messages = manual_section("MESSAGES");
    ASSERT_FALSE(messages.empty());
    const std::set<const char*> unprinted = never_printed();
    for_each_message([&](const char* text) {
        if (!unprinted.contains(text)) {
            EXPECT_NE(messages.find(close_up(text)), std::string::npos) << text;
        }
    });
}

}  // namespace
}  // namespace capsift
