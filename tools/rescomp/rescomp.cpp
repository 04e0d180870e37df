// rescomp: compiles the string table sources into one C++ source file.
//
// Usage: rescomp OUTPUT.cpp SOURCE.txt...
//
// Each source line is blank, a comment starting with '#', or an entry:
//
//     <id> "<text>"
//
// where id is a decimal number from 0 to 65535 and the text is written between
// double quotes with the escapes \" \\ \n \r \t \f \a \e (escape, 27) and \xHH.
// Nothing but blanks may follow the closing quote. A duplicate id, a malformed
// line or an unreadable file stops the build with the file and line named.
// The output is a table sorted by id, searched with a binary search by
// support/resources.cpp.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

struct Origin {
    std::string file;
    int line;
};

int fail(const std::string &file, int line, const std::string &why) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
    return 1;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses one entry line; returns an empty string on success, else the reason.
std::string parse_line(const std::string &s, long *id, std::string *text) {
    size_t i = 0;
    if (i >= s.size() || !isdigit((unsigned char)s[i])) return "expected an id";
    *id = 0;
    while (i < s.size() && isdigit((unsigned char)s[i])) {
        *id = *id * 10 + (s[i] - '0');
        if (*id > 65535) return "id out of range";
        i++;
    }
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        i++;
    if (i >= s.size() || s[i] != '"') return "expected a quoted text after the id";
    i++;
    text->clear();
    for (;;) {
        if (i >= s.size()) return "unterminated text";
        char c = s[i++];
        if (c == '"') break;
        if (c != '\\') {
            text->push_back(c);
            continue;
        }
        if (i >= s.size()) return "escape at end of line";
        char e = s[i++];
        switch (e) {
        case '"':
            text->push_back('"');
            break;
        case '\\':
            text->push_back('\\');
            break;
        case 'n':
            text->push_back('\n');
            break;
        case 'r':
            text->push_back('\r');
            break;
        case 't':
            text->push_back('\t');
            break;
        case 'f':
            text->push_back('\f');
            break;
        case 'a':
            text->push_back('\a');
            break;
        case 'e':
            text->push_back('\x1b');
            break;
        case 'x': {
            int h1 = i < s.size() ? hex_digit(s[i]) : -1;
            int h2 = i + 1 < s.size() ? hex_digit(s[i + 1]) : -1;
            if (h1 < 0 || h2 < 0) return "\\x needs two hex digits";
            if (h1 == 0 && h2 == 0) return "\\x00 is not allowed in a text";
            text->push_back((char)(h1 * 16 + h2));
            i += 2;
            break;
        }
        default:
            return std::string("unknown escape \\") + e;
        }
    }
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r'))
        i++;
    if (i != s.size()) return "text after the closing quote";
    return "";
}

void emit_c_string(std::ostream &out, const std::string &t) {
    out << '"';
    for (unsigned char c : t) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 32 || c == 127 || c == '?') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out << buf;
        } else {
            out << c;
        }
    }
    out << '"';
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rescomp OUTPUT.cpp SOURCE.txt...\n");
        return 2;
    }
    std::map<long, std::string> table;
    std::map<long, Origin> where;
    for (int a = 2; a < argc; a++) {
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) return fail(argv[a], 0, "cannot open");
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            n++;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t p = line.find_first_not_of(" \t");
            if (p == std::string::npos || line[p] == '#') continue;
            long id = 0;
            std::string text;
            std::string why = parse_line(line.substr(p), &id, &text);
            if (!why.empty()) return fail(argv[a], n, why);
            auto it = where.find(id);
            if (it != where.end())
                return fail(argv[a], n,
                            "id " + std::to_string(id) + " already defined at " + it->second.file +
                                ":" + std::to_string(it->second.line));
            table[id] = text;
            where[id] = Origin{argv[a], n};
        }
    }
    std::ostringstream out;
    out << "// Generated by rescomp from resources/*.txt; do not edit.\n"
           "#include \"support/resources.h\"\n\n"
           "const ResEntry res_table[] = {\n";
    for (auto &[id, text] : table) {
        out << "    {" << id << ", ";
        emit_c_string(out, text);
        out << "},\n";
    }
    if (table.empty()) out << "    {0, \"\"},\n";
    out << "};\n\nconst int res_table_count = " << table.size() << ";\n";
    std::string tmp = std::string(argv[1]) + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary);
        f << out.str();
        if (!f) return fail(tmp, 0, "cannot write");
    }
    if (std::rename(tmp.c_str(), argv[1]) != 0) return fail(argv[1], 0, "cannot rename");
    return 0;
}
