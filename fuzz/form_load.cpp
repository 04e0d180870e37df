// Fuzz target: the definition tokenizer and the form loader over arbitrary lines.
//
// The input is split at line feeds; the lines become one definition served
// through the reader's source hook, so no string table entry is involved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form.h"

static std::vector<std::string> lines;
static std::string index_entry;

static const char *source(int id) {
    if (id == 1) return index_entry.c_str();
    if (id >= 2 && id - 2 < (int)lines.size()) return lines[(size_t)(id - 2)].c_str();
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    lines.clear();
    std::string cur;
    for (size_t i = 0; i < size; i++) {
        char c = (char)data[i];
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else if (c != '\0') {
            cur += c;
        }
    }
    lines.push_back(cur);
    for (const std::string &l : lines) {
        int status;
        xl_free(def_tokenize(l.c_str(), &status));
    }
    index_entry = "2 " + std::to_string(lines.size() + 1);
    def_set_source(source);
    Form *f = form_load(1);
    form_free(f);
    def_set_source(nullptr);
    return 0;
}
