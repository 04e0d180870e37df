// userdirs: the user's own folders for the program, after the XDG base
// directory conventions: settings that belong to the person rather than to a
// data folder ($XDG_CONFIG_HOME/pvn, else ~/.config/pvn) and files worth
// keeping for a while but safe to lose ($XDG_CACHE_HOME/pvn, else
// ~/.cache/pvn). A variable that is not an absolute path is ignored, as the
// conventions say.
#pragma once

#include <string>

enum { USER_CONFIG = 0, USER_CACHE = 1 };

// The folder, created (mode 0700) when it is not there; "" when there is no
// home, it cannot be made, or it is not a folder of this user's that only
// this user can write.
std::string user_dir(int which);

// Reads a small text file of this user's that nobody else can write (one
// line, its line end dropped); false when there is none or it is not such a file.
bool user_file_read(const std::string &path, std::string *text, size_t max);
// Writes a text to a file of mode 0600 through a temporary file renamed over
// it; false when it could not be written.
bool user_file_write(const std::string &path, const std::string &text);
