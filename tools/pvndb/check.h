// check: what pvndb check runs over the image of a database it has read.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A database read into memory: the dictionary and each data file by name.
struct CheckImage {
    std::string dict;
    std::vector<std::pair<std::string, std::string>> files;
};

// What the program relies on, on a structurally sound image: the note can be
// written (its record type, set and field), the program's own loader opens
// it, every fund and family reads through the accessors the windows use
// without stopping, objectives and groups are in range, and the ranks agree
// with the measures. Each finding goes to problem.
void check_program(const CheckImage &image,
                   const std::function<void(const std::string &)> &problem);
