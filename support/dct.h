// dct: keyed dictionary files (the settings file PVN.ini is one).
//
// Layout, little-endian:
//   0    ".DCT" and its NUL, then byte 0, int16 1, int16 0
//   10   a NUL-terminated identification line ending in character 26
//   ..255 zero bytes
//   256  entries, in the order written, to the end of the file:
//        key (NUL-terminated, at most 127 characters; first byte 255 = deleted),
//        int16 L (L >= 0: a block of L bytes follows; L < 0, written as -1:
//        a NUL-terminated text follows), the value.
// Changed values are appended (a block of the same size is overwritten in
// place) and the old entry is marked deleted; dct_compact drops dead entries.
//
// The file is outside input: an entry whose key runs past 127 characters or
// whose value runs past the end of the file ends every walk there (its key
// and all after it count as not found), and a file without the ".DCT" header
// is refused by dct_open. Nothing is read or written outside the file.
#pragma once

#include <cstddef>

#define DCT_HEADER_SIZE 256
#define DCT_KEY_MAX 127
#define DCT_DELETED 255

typedef struct Dct Dct;

// Finds name with find_program_file and opens it for reading and update; a
// file without the ".DCT" header gives nullptr. A file found nowhere is
// created in the current directory.
Dct *dct_open(const char *name);
// As dct_open, searching dir first instead of the current directory and
// creating the file there when it is found nowhere.
Dct *dct_open_in(const char *name, const char *dir);
// Opens dir/name itself, with no search (created there when it is missing);
// nullptr for anything but a regular file with the ".DCT" header.
Dct *dct_open_exact(const char *name, const char *dir);
// Creates (truncates) name in the current directory with a fresh header.
Dct *dct_create(const char *name);
Dct *dct_create_in(const char *name, const char *dir);
// Closes and frees; 1 when the close succeeded (also for nullptr).
int dct_close(Dct *d);
// Full path of the file.
const char *dct_path(const Dct *d);

// Offset of the live entry with key, or -1.
long dct_find(Dct *d, const char *key);
// 1 when key exists and its value was read. *length receives L for a block,
// the text's length + 1 for a text. buf nullptr: only the length. A value
// longer than buf_size is not copied and gives 0 (with *length set).
int dct_get(Dct *d, const char *key, void *buf, size_t buf_size, int *length);
// Stores value under key (length < 0: value is a NUL-terminated text). 1 when
// written and flushed. Keys longer than 127 characters, keys starting with
// byte 255 and blocks over 32767 bytes are refused with 0.
int dct_put(Dct *d, const char *key, const void *value, int length);
// Marks key's entry deleted; 1 when the key existed.
int dct_delete(Dct *d, const char *key);
// Offsets of the first live entry and of the next live entry after offset; -1 at the end.
long dct_first(Dct *d);
long dct_next(Dct *d, long offset);
// The key of the entry at offset (from dct_first/dct_next) into buf (>= 128 bytes).
int dct_key_at(Dct *d, long offset, char *buf, size_t size);
// Rewrites the file with only its live entries: the new file is written beside
// the old one, flushed to disk and renamed over it, so the file on disk is
// always either the old or the new one. 1 on success; on failure the file
// and the handle are as they were.
int dct_compact(Dct *d);
