// helpfile: reading the help file (PVN.hlp).
//
// Layout, little-endian: int16 magic 27637, int16 topic count N, N index
// entries of 56 bytes, then the topics' texts. An index entry holds the
// topic's name as listed in the topics window (NUL-terminated within its first
// 50 bytes) and, at byte 50, the int32 position of the topic's text counted
// from the start of the text area (4 + 56 * N).
//
// A topic's text is lines ended by a line feed. Its first line, the heading,
// begins with '@'; the title is the heading from its second character on with
// the first '@' of that part turned into a blank and leading blanks removed.
// The body is every following line up to the next line that begins with '@'
// or the end of the file. Lines are read up to 127 characters; the rest of a
// longer line is skipped.
//
// The file is outside input: every count and position is checked against the
// file before it is used, and a damaged file gives a message, never a crash.
#pragma once

#include <cstdint>
#include <cstdio>

enum {
    HELP_MAGIC = 27637,
    HELP_HEADER_SIZE = 4,
    HELP_ENTRY_SIZE = 56,
    HELP_NAME_SIZE = 50,
    HELP_LINE_MAX = 127,
    HELP_TITLE_SIZE = HELP_LINE_MAX + 1,
    HELP_MAX_TOPICS = 32767,
};

// One index entry as stored. The position is kept as bytes because it sits
// at an unaligned offset.
struct HelpIndexEntry {
    char name[HELP_NAME_SIZE];
    uint8_t position[4]; // int32, from the start of the text area
    uint8_t unused[2];
};
static_assert(sizeof(HelpIndexEntry) == HELP_ENTRY_SIZE, "help index entry is 56 bytes");
static_assert(HELP_HEADER_SIZE + HELP_ENTRY_SIZE == 60, "first read is header and one entry");

// An open help file: the stream, the topic count and each topic's absolute
// text position. `name` is the file name used in messages ("PVN.hlp").
struct HelpFile {
    FILE *file;
    int count;
    int64_t *positions;
    char name[64];
};

// Outcomes of reading a topic.
enum HelpStatus {
    HELP_OK = 0,
    HELP_READ_ERROR = 1, // "Error reading file '%s.'" was shown
    HELP_NO_MEMORY = 2,  // "Out of memory." was shown
};

// Called once per body line; returns 0 when it could not keep the line (out of
// memory), which ends the read with HELP_NO_MEMORY.
typedef int (*HelpLineFn)(void *context, const char *line);

// Opens the file at path (binary) and reads its index into help, which must
// be closed or zero-filled. name is the file name for messages. On failure shows "Cannot open file
// '%s.'", "Error reading file
// '%s.'" or "Out of memory.", leaves help closed and returns 0.
int help_file_open(HelpFile *help, const char *path, const char *name);
// Opens the program's help file, "PVN.hlp" (the program name and ".hlp"),
// found in the current directory, the start-up directory or along PATH.
int help_file_open_program(HelpFile *help);
// The same over a stream already open for binary reading; the stream belongs
// to help from now on (closed on failure too).
int help_file_attach(HelpFile *help, FILE *file, const char *name);
// Closes the file and frees the position table; a closed help is harmless.
void help_file_close(HelpFile *help);
inline bool help_file_is_open(const HelpFile *help) {
    return help->file != nullptr;
}

// Index entry i's name (always NUL-terminated, at most 49 bytes). Returns 0
// (name empty, no message) when the entry cannot be read.
int help_file_entry_name(HelpFile *help, int i, char name[HELP_NAME_SIZE]);

// The title of heading line `heading`, into title (HELP_TITLE_SIZE bytes).
void help_title_from_heading(const char *heading, char title[HELP_TITLE_SIZE]);

// Topic i's title from its heading line; 0 (no message) when the heading
// cannot be read.
int help_file_title(HelpFile *help, int i, char title[HELP_TITLE_SIZE]);

// The first topic, in index order, whose title equals title byte for byte;
// -1 when none does (topics whose heading cannot be read match nothing).
int help_file_find(HelpFile *help, const char *title);

// Reads topic i: its title into title, each body line to line_fn. A heading
// past the end of the file shows "Error reading file '%s.'". i must be a
// valid topic of an open file (the caller checks; see the viewer).
HelpStatus help_file_read_topic(HelpFile *help, int i, char title[HELP_TITLE_SIZE],
                                HelpLineFn line_fn, void *context);
