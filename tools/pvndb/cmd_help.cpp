// pvndb help: compiles a help source into the help file PVN.hlp.
//
// The source is plain text with topics introduced by '@' heading lines
// (lists/helpcompile.h). With --db, a topic "NAME (Family Descriptions)" is
// added for every family of that database: the family's description from
// the --descriptions CSV file (columns "name" and "description"; other
// columns are ignored, so a families file with a description column serves),
// otherwise a short factual text made from the family's own data. The file
// is written under a temporary name and renamed into place, so a failure
// never leaves a half-written help file. --check-topics makes it fail when the
// source lacks a topic that a form or graph definition of the program names
// (the build uses it).
#include "commands.h"

#include "funds/mfdata.h"
#include "lists/helpcompile.h"
#include "lists/helpcompile_family.h"
#include "lists/helpfile.h"

#include <csv.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace {

bool read_whole(const std::string &path, std::string *text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

struct CsvRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
};

void on_field(void *data, size_t size, void *context) {
    auto *c = static_cast<CsvRows *>(context);
    c->row.emplace_back(data ? static_cast<const char *>(data) : "", data ? size : 0);
}

void on_row(int, void *context) {
    auto *c = static_cast<CsvRows *>(context);
    c->rows.push_back(std::move(c->row));
    c->row.clear();
}

// Reads the "name" and "description" columns of a CSV file.
bool read_descriptions(const std::string &path, std::map<std::string, std::string> *out) {
    std::string text;
    if (!read_whole(path, &text)) return pvndb_fail("cannot read " + path) == 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0)
        return pvndb_fail("out of memory") == 0;
    CsvRows rows;
    bool ok =
        csv_parse(&parser, text.data(), text.size(), on_field, on_row, &rows) == text.size() &&
        csv_fini(&parser, on_field, on_row, &rows) == 0;
    if (!ok) pvndb_fail(path + ": " + csv_strerror(csv_error(&parser)));
    csv_free(&parser);
    if (!ok) return false;
    if (rows.rows.empty()) return pvndb_fail(path + ": no header line") == 0;
    int name = -1, description = -1;
    const std::vector<std::string> &header = rows.rows[0];
    for (size_t i = 0; i < header.size(); i++) {
        if (header[i] == "name") name = (int)i;
        if (header[i] == "description") description = (int)i;
    }
    if (name < 0 || description < 0)
        return pvndb_fail(path + ": needs the columns \"name\" and \"description\"") == 0;
    for (size_t r = 1; r < rows.rows.size(); r++) {
        const std::vector<std::string> &row = rows.rows[r];
        if ((int)row.size() > name && (int)row.size() > description && !row[name].empty())
            (*out)[row[name]] = row[description];
    }
    return true;
}

} // namespace

void pvndb_help(const HelpOptions &a) {
    std::string source;
    if (!read_whole(pvndb_absolute(a.source), &source)) {
        pvndb_fail("cannot read " + a.source);
        return;
    }
    std::map<std::string, std::string> descriptions;
    if (!a.descriptions.empty() &&
        !read_descriptions(pvndb_absolute(a.descriptions), &descriptions))
        return;
    std::vector<HelpExtraTopic> families;
    if (!a.db.empty()) {
        if (!pvndb_open(a.db)) return;
        std::vector<std::string> warnings;
        families = help_family_topics(descriptions, &warnings);
        pvndb_close();
        for (const std::string &w : warnings)
            fprintf(stderr, "pvndb: warning: %s\n", w.c_str());
    }
    std::string file, error;
    if (!help_compile(source.data(), source.size(), families.data(), (int)families.size(), &file,
                      &error)) {
        pvndb_fail(a.source + ": " + error);
        return;
    }
    if (a.check_topics) {
        // Every topic a form or graph definition names must be there.
        std::set<std::string> titles;
        for (size_t line = 0, at = 0; at < source.size(); line++) {
            size_t end = source.find('\n', at);
            if (end == std::string::npos) end = source.size();
            if (source[at] == '@') {
                std::string heading = source.substr(at, end - at);
                while (!heading.empty() && (heading.back() == '\r' || heading.back() == ' '))
                    heading.pop_back();
                char title[HELP_TITLE_SIZE];
                help_title_from_heading(heading.c_str(), title);
                titles.insert(title);
            }
            at = end + 1;
        }
        int missing = 0;
        for (const std::string &topic : help_string_table_topics())
            if (!titles.count(topic)) {
                pvndb_fail(a.source + ": no topic '" + topic + "', which a definition names");
                missing++;
            }
        if (missing) return;
    }
    std::string out = pvndb_absolute(a.out), temp = out + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(file.data(), (std::streamsize)file.size());
        f.close();
        if (!f) {
            std::remove(temp.c_str());
            pvndb_fail("cannot write " + a.out);
            return;
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        pvndb_fail("cannot write " + a.out);
    }
}
