// helpcompile: building a help file (PVN.hlp) from a help source text.
//
// The source is plain text. Lines before the first heading are a preamble
// for the maintainers and are dropped. A line that begins with '@' starts a
// topic; its title is derived exactly as the reader derives it (see
// helpfile.h), so "@Fund Selection" is the topic "Fund Selection". The lines
// after it, up to the next heading, are the topic's body. Carriage returns and
// trailing blanks are removed, and so are blank lines at the end of a body.
//
// The compiler refuses what the reader would show wrongly: an empty title, a
// title with a leading or trailing blank or an '@' after its first character,
// a title used twice, a heading or body line longer than 127 characters, and
// more than 32767 topics. Each topic's index name is its title, cut to 49
// bytes when longer (the reader finds topics by the heading's full title).
//
// Build-time code for the tools and tests; it is not used by the program.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// A topic given apart from the source (family descriptions): its title and
// its body, lines separated by line feeds.
struct HelpExtraTopic {
    std::string title;
    std::string body;
};

// Compiles source and then the extra topics, in that order, into the bytes of
// a help file. Returns 1 and sets out, or 0 with a message in error naming
// the source line or the extra topic at fault.
int help_compile(const char *source, size_t size, const HelpExtraTopic *extra, int extra_count,
                 std::string *out, std::string *error);

// Fills text into lines of at most width characters, breaking at blanks (a
// word longer than width is cut); each line feed in text starts a new line. The result has a line
// feed after every line.
std::string help_wrap_text(const std::string &text, int width);

// Every help topic that the string table names: the '?' option of form
// headers, groups and items, and the '?' line of graph definitions, read with
// the definition language's quoting ('...' words, '@' escapes), plus
// "Keystrokes and Shortcuts" (the getting-started viewer's). The help file
// must have a topic with each of these titles.
std::set<std::string> help_string_table_topics(void);

// The words and numbers of one definition line, as the definition reader
// splits it; quoted reports whether each was written in quotes.
void help_definition_tokens(const std::string &line, std::vector<std::string> *words,
                            std::vector<bool> *quoted);
