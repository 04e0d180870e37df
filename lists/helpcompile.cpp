// helpcompile: the help source compiler and the text filler for generated topics.
#include "lists/helpcompile.h"

#include "lists/helpfile.h"
#include "support/resources.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Compiles help source into one binary image, and wraps or scans text for generated topics.
// help_compile collects Topic records from the '@' headings of the source, then from the extra
// topics, checks them, and writes a header, a fixed-size index entry for each topic and then the
// text. Index positions count from the start of that text, not of the file. The first error ends
// the compilation, and the output is assigned on success alone. Separately,
// help_string_table_topics runs help_definition_tokens over the resource strings to gather the
// topic titles they name.
struct Topic {
    std::string title;
    std::vector<std::string> lines;
    std::string origin; // "line N" or "topic 'T'", for messages
};

// Carriage returns go too, so source with CRLF line ends gives the same lines as source with LF.
std::string strip_right(const std::string &text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
        end--;
    return text.substr(0, end);
}

std::vector<std::string> split_lines(const char *text, size_t size) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The loop runs one step past the last byte to pick up a final line without a newline. "a\nb"
    // and "a\nb\n" both give two lines, while "a\n\n" gives "a" and an empty line.
    for (size_t i = 0; i <= size; i++) {
        if (i == size || text[i] == '\n') {
            if (i < size || i > start)
                lines.push_back(strip_right(std::string(text + start, i - start)));
            start = i + 1;
        }
    }
    return lines;
}

void drop_trailing_blank_lines(std::vector<std::string> *lines) {
    while (!lines->empty() && lines->back().empty())
        lines->pop_back();
}

// The title a heading line gives, checked so that writing "@" + title gives
// it back unchanged; "" with the reason in why otherwise.
bool check_title(const std::string &title, std::string *why) {
    // Must come first, because front and back below need at least one character.
    if (title.empty()) {
        *why = "empty topic title";
        return false;
    }
    if (title.front() == ' ' || title.back() == ' ') {
        *why = "topic title '" + title + "' begins or ends with a blank";
        return false;
    }
    if (title.find('@') != std::string::npos) {
        *why = "topic title '" + title + "' contains '@'";
        return false;
    }
    // The extra 1 is the '@' written before the title, since the heading as a whole must fit the
    // line limit.
    if (title.size() + 1 > HELP_LINE_MAX) {
        *why = "topic title '" + title + "' is longer than 126 characters";
        return false;
    }
    if (title.find('\0') != std::string::npos) {
        *why = "topic title contains a NUL byte";
        return false;
    }
    return true;
}

void put_int16(std::string *out, size_t at, int value) {
    (*out)[at] = (char)(value & 0xFF);
    (*out)[at + 1] = (char)((value >> 8) & 0xFF);
}

// Writes the low byte first whatever the host's byte order: 0x00012345 becomes 45 23 01 00.
void put_int32(std::string *out, size_t at, uint32_t value) {
    for (int b = 0; b < 4; b++)
        (*out)[at + b] = (char)((value >> (8 * b)) & 0xFF);
}

// The index name: the title cut to 49 bytes, not inside a UTF-8 sequence.
std::string index_name(const std::string &title) {
    // The comparison is strict so that a zero byte remains after the name in its field.
    if (title.size() < HELP_NAME_SIZE) return title;
    size_t cut = HELP_NAME_SIZE - 1;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte. If a two-byte
    // letter occupies bytes 48 and 49, cut moves from 49 to 48 and the whole letter goes.
    while (cut > 0 && ((unsigned char)title[cut] & 0xC0) == 0x80)
        cut--;
    return title.substr(0, cut);
}

} // namespace

int help_compile(const char *source, size_t size, const HelpExtraTopic *extra, int extra_count,
                 std::string *out, std::string *error) {
    std::vector<Topic> topics;
    std::vector<std::string> lines = split_lines(source, size);
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string &line = lines[n];
        std::string where = "line " + std::to_string(n + 1);
        // This test and the next come before the heading is copied into a fixed-size buffer as a C
        // string. They also apply to lines ahead of the first heading, which belong to no topic
        // and are then dropped.
        if (line.size() > HELP_LINE_MAX) {
            *error = where + ": longer than 127 characters";
            return 0;
        }
        if (line.find('\0') != std::string::npos) {
            *error = where + ": contains a NUL byte";
            return 0;
        }
        if (!line.empty() && line[0] == '@') {
            char title[HELP_TITLE_SIZE];
            help_title_from_heading(line.c_str(), title);
            Topic topic;
            topic.title = title;
            topic.origin = where;
            topics.push_back(topic);
        } else if (!topics.empty()) {
            topics.back().lines.push_back(line);
        }
    }
    for (int e = 0; e < extra_count; e++) {
        Topic topic;
        topic.title = extra[e].title;
        topic.origin = "topic '" + extra[e].title + "'";
        for (const std::string &line : split_lines(extra[e].body.data(), extra[e].body.size())) {
            // Generated bodies follow the same limits as the source, and a leading '@' is refused
            // because it would read as the start of another topic.
            if (line.size() > HELP_LINE_MAX || (!line.empty() && line[0] == '@') ||
                line.find('\0') != std::string::npos) {
                *error = topic.origin + ": a body line is longer than 127 characters, "
                                        "begins with '@' or contains a NUL byte";
                return 0;
            }
            topic.lines.push_back(line);
        }
        topics.push_back(topic);
    }
    // The count is stored in a 16-bit field of the header.
    if (topics.size() > HELP_MAX_TOPICS) {
        *error = "more than 32767 topics";
        return 0;
    }

    std::set<std::string> seen;
    std::string text;
    std::vector<uint32_t> positions;
    for (Topic &topic : topics) {
        std::string why;
        if (!check_title(topic.title, &why)) {
            *error = topic.origin + ": " + why;
            return 0;
        }
        // Compares full titles, not the shortened index names, and covers source and extra topics
        // together.
        if (!seen.insert(topic.title).second) {
            *error = topic.origin + ": topic title '" + topic.title + "' is used twice";
            return 0;
        }
        drop_trailing_blank_lines(&topic.lines);
        // Tested before each position is taken, so every stored position fits a signed 32-bit
        // number.
        if (text.size() > INT32_MAX) {
            *error = "help text larger than 2 GB";
            return 0;
        }
        // The position is that of the topic's '@'. A first topic "A" with the single line "hi"
        // takes 6 bytes, so the second starts at 6.
        positions.push_back((uint32_t)text.size());
        text += "@" + topic.title + "\n";
        for (const std::string &line : topic.lines)
            text += line + "\n";
    }

    const int count = (int)topics.size();
    // Filling with zeros pads the names, so just their own bytes need copying below.
    std::string file(HELP_HEADER_SIZE + (size_t)HELP_ENTRY_SIZE * count, '\0');
    put_int16(&file, 0, HELP_MAGIC);
    put_int16(&file, 2, count);
    for (int i = 0; i < count; i++) {
        size_t at = HELP_HEADER_SIZE + (size_t)HELP_ENTRY_SIZE * i;
        std::string name = index_name(topics[i].title);
        memcpy(&file[at], name.data(), name.size());
        put_int32(&file, at + offsetof(HelpIndexEntry, position), positions[i]);
    }
    file += text;
    // The reader reads the header and one entry before anything else.
    if (file.size() < HELP_HEADER_SIZE + HELP_ENTRY_SIZE)
        file.resize(HELP_HEADER_SIZE + HELP_ENTRY_SIZE, '\0');
    *out = file;
    return 1;
}

// Fills each input line separately and greedily, so existing line breaks stay. At width 10, "the
// quick brown fox" becomes "the quick" and "brown fox", as adding "brown" to the first line would
// make 15. Runs of blanks shrink to one, and a width below 1 counts as 1.
std::string help_wrap_text(const std::string &text, int width) {
    if (width < 1) width = 1;
    std::string result;
    for (const std::string &paragraph : split_lines(text.data(), text.size())) {
        std::string line;
        bool emitted = false; // a line of this paragraph is already out
        size_t i = 0;
        while (i < paragraph.size()) {
            while (i < paragraph.size() && (paragraph[i] == ' ' || paragraph[i] == '\t'))
                i++;
            size_t word_end = i;
            while (word_end < paragraph.size() && paragraph[word_end] != ' ' &&
                   paragraph[word_end] != '\t')
                word_end++;
            std::string word = paragraph.substr(i, word_end - i);
            i = word_end;
            // A word wider than the line is cut into full pieces after the pending line is written
            // out. At width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" begins the next
            // line.
            while ((int)word.size() > width) {
                if (!line.empty()) result += line + "\n";
                line.clear();
                result += word.substr(0, width) + "\n";
                word = word.substr(width);
                emitted = true;
            }
            if (word.empty()) continue;
            if (line.empty())
                line = word;
            else if ((int)(line.size() + 1 + word.size()) <= width)
                line += " " + word;
            else {
                result += line + "\n";
                line = word;
                emitted = true;
            }
        }
        // An empty paragraph has written nothing so far, so it still yields one blank line and the
        // paragraphs stay apart.
        if (!line.empty() || !emitted) result += line + "\n";
    }
    return result;
}

// Blanks and parentheses separate words, and single quotes hold a word together. The two vectors
// run in parallel: g (Total 'a b') gives g, Total and a b, with quoted true for the last alone.
void help_definition_tokens(const std::string &line, std::vector<std::string> *words,
                            std::vector<bool> *quoted) {
    words->clear();
    quoted->clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '(' || c == ')') {
            i++;
            continue;
        }
        bool in_quotes = c == '\'';
        if (in_quotes) i++;
        std::string word;
        while (i < line.size()) {
            c = line[i];
            if (in_quotes ? c == '\'' : (c == ' ' || c == '(' || c == ')')) break;
            // '@' takes the next character literally, inside quotes as well, so 'a@'b' is the word
            // a'b. An '@' at the very end of the line stands for itself.
            if (c == '@' && i + 1 < line.size()) c = line[++i];
            word += c;
            i++;
        }
        // An unclosed quote runs to the end of the line, where there is nothing to skip.
        if (in_quotes && i < line.size()) i++; // the closing quote
        words->push_back(word);
        quoted->push_back(in_quotes);
    }
}

std::set<std::string> help_string_table_topics(void) {
    std::set<std::string> topics{"Keystrokes and Shortcuts"};
    std::vector<std::string> words;
    std::vector<bool> quoted;
    for (int e = 0; e < res_table_count; e++) {
        help_definition_tokens(res_table[e].text, &words, &quoted);
        // Definition lines begin with a one-letter keyword (or the graph's '?').
        if (words.empty() || quoted[0] || words[0].size() != 1) continue;
        // The word after an unquoted one that begins with '?' is taken as a topic title, so M x ?h
        // 'Data Entry' adds Data Entry. The scan skips the keyword unless the keyword is itself
        // the '?', and the bound leaves out a marker with no word after it.
        for (size_t t = words[0] == "?" ? 0 : 1; t + 1 < words.size(); t++)
            if (!quoted[t] && !words[t].empty() && words[t][0] == '?') topics.insert(words[t + 1]);
    }
    return topics;
}
