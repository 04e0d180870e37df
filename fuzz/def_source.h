// def_source: serves fuzz input as one definition through the reader's source hook.
//
// The input is split at line feeds (NUL bytes dropped); the lines become
// definition lines 2..n+1 and id 1 is their index entry, so no string table
// entry is involved. Shared by the form and graph loader targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/formread.h"

namespace def_source {

inline std::vector<std::string> lines;
inline std::string index_entry;

inline const char *source(int id) {
    if (id == 1) return index_entry.c_str();
    if (id >= 2 && id - 2 < (int)lines.size()) return lines[(size_t)(id - 2)].c_str();
    return nullptr;
}

// Splits the input into lines and installs the hook; def_set_source(nullptr) undoes it.
inline void serve(const uint8_t *data, size_t size) {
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
    index_entry = "2 " + std::to_string(lines.size() + 1);
    def_set_source(source);
}

} // namespace def_source
