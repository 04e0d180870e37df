// leftovers: the temporary files that an interrupted save leaves behind.
//
// A projection is saved as NAME.pvn.XXXXXX and the settings file compacted as
// PVN.ini.XXXXXX (XXXXXX: six letters and digits chosen by mkstemp), each
// renamed over its file once it is complete. A crash or power cut between the
// two leaves the temporary file. The file dialogs never show such names, and
// the next save of the same file removes them.
#pragma once

// Whether a file name has the form of such a temporary file.
bool leftover_name(const char *name);

// Removes from dir the left-over temporary files of the file target (a name
// in dir, such as "plan.pvn" or "PVN.ini"). Only this user's regular files
// of that form whose contents could be an unfinished save are removed.
void leftovers_remove(const char *dir, const char *target);
