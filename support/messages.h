// messages: numbered message texts, fatal stops, assertion failures, debug output.
//
// Message n is string 9198 + 2n. A fatal stop shows its text where the
// fatal_set_show hook sends it (the toolkit's fatal box once a port has
// started) and ends the process with exit status n. Assertion failures in the
// library modules show "Assertion failed: file %s, line %d" naming the module
// and end the process with PVN_ASSERT_STATUS.
#pragma once

#include "support/textfill.h"

enum {
    MSG_FATAL_LINE = 1,
    MSG_CANNOT_FIND = 2,
    MSG_READ = 3,
    MSG_WRITE = 4,
    MSG_CLOSE = 5,
    MSG_DB_ERROR = 6,
    MSG_DB_NOMEM = 7,
    MSG_BAD_POINTER = 8,
    MSG_ASSERTION = 9,
    MSG_CREATE = 10,
    MSG_SCREEN_FILE = 11,
    MSG_HEAP = 12,
    MSG_READ_FILE = 14,
    MSG_WRITE_FILE = 15,
    MSG_NO_SPACE = 16,
    MSG_CLOSE_FILE = 17,
    MSG_CREATE_FILE = 18,
    MSG_FATAL_TEXT = 100,
    MSG_OUT_OF_MEMORY = 101,
    MSG_CANNOT_OPEN_FILE = 102,
    MSG_CANNOT_CREATE_FILE = 103,
    MSG_ERROR_READING_FILE = 104,
    MSG_ERROR_WRITING_FILE = 105,
    MSG_INVALID_FILE_NAME = 106,
    MSG_RESOURCE_ERROR = 107,
    MSG_TOOLKIT_ERROR = 108,
    MSG_CANNOT_CREATE_FORM = 109,
    MSG_NO_GRAPHICS = 110,
    MSG_NOT_USED = 111,
    MSG_CANNOT_CREATE_GRAPH = 112,
    MSG_PRINTER_NOT_READY = 113,
    MSG_HELP = 114,
};

// Exit status of an assertion failure or internal error (not a message number).
#define PVN_ASSERT_STATUS 70

// Loads message n into the shared 256-byte message buffer and returns it;
// "Error n." when the table has no such message. The next call overwrites it.
const char *message_text(int n);

// Fills message n with the values (by substitution, support/textfill), shows
// it in the fatal box and ends the process with exit status n. Never returns.
[[noreturn]] void fatal_message_args(int n, const FillArg *args, int count);
template <class... A> [[noreturn]] void fatal_message(int n, A... a) {
    const FillArg args[] = {FillArg(a)..., FillArg(0)};
    fatal_message_args(n, args, (int)sizeof...(a));
}

// "Assertion failed: file MODULE, line LINE" in the fatal box, then the end.
[[noreturn]] void fatal_assert(const char *module, int line);

// "internal error MODULE line LINE." in the fatal box, then the end.
[[noreturn]] void fatal_internal(const char *module, unsigned line);

// Checks a condition that only a programming error can break.
#define PVN_ASSERT(module, cond)                                                                   \
    do {                                                                                           \
        if (!(cond)) fatal_assert(module, __LINE__);                                               \
    } while (0)

// Where a fatal stop shows its text. The window model installs the toolkit's
// fatal box when a port starts it (wm_start); until then, and in programs
// that start no port, the text goes to standard error. The text is written to
// the debug file (debug_print) either way.
typedef void (*FatalShow)(const char *text);
void fatal_set_show(FatalShow show);

// Test and fuzzing hook: when set, a fatal stop calls trap(status, text)
// instead of ending the process. The trap must not return (it longjmps or
// throws out of the test); if it does return, the process ends as usual.
typedef void (*FatalTrap)(int status, const char *text);
void fatal_set_trap(FatalTrap trap);

// Writes to the debug file when a marker file "tkdebug" or "bkrdebug" was in
// the current directory at the first call; otherwise does nothing. The file
// is "debug" in the user's cache folder ($XDG_CACHE_HOME/pvn, else
// ~/.cache/pvn), or "pvn-debug" in $XDG_RUNTIME_DIR when there is none; never
// in the data folder.
void debug_print(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Forgets the debug and fatal state but the show hook (tests only: a fresh
// start in one process).
void messages_reset_for_tests(void);
