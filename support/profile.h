// profile: the settings file PVN.ini as the rest of the program uses it.
//
// One DCT file is open as the profile at a time. Callers open it, do their
// gets and puts and close it again right away; the application compacts it
// once when it saves its settings at exit. The file is looked for from the
// start-up directory (then PATH) and created there when it is found nowhere.
// A file of that name without the dictionary header makes the profile
// unavailable: every operation then returns 0 and callers use their defaults.
#pragma once

// Opens base + ".ini" unless a profile is open already; 1 when one is open.
int profile_open(const char *base);
// Closes the profile; 1 if one was open.
int profile_close(void);
// 1 when key exists and its value fits size bytes and was copied to buf.
int profile_get(const char *key, void *buf, int size);
// 1 when key exists; *length is the block's length, or a text's length + 1.
int profile_get_size(const char *key, int *length);
// Stores a block of length bytes; data nullptr deletes the key.
int profile_put(const char *key, const void *data, int length);
// Stores a text; text nullptr deletes the key.
int profile_put_text(const char *key, const char *text);
// Opens the profile if needed, compacts it and closes it.
int profile_compact(const char *base);
