// messages: message table lookup, the fatal path and the debug file.
#include "support/messages.h"

#include "support/resources.h"
#include "support/userdirs.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Turns message numbers into text and funnels the fatal entry points into fatal_stop, which calls
// the trap if one is set, otherwise shows the text and exits. Static state ties this together: one
// message buffer, a flag marking a fatal stop in progress, the two hooks and the debug file, which
// is opened at most once by the first debug_print.
static char message_buffer[256];
static bool fatal_showing = false;
static FatalTrap fatal_trap = nullptr;
static FatalShow fatal_show = nullptr;
static bool debug_started = false;
static FILE *debug_file = nullptr;

const char *message_text(int n) {
    // Message 101, for example, is string 9198 + 202 = 9400.
    if (!res_load_string(9198 + 2 * n, message_buffer, sizeof message_buffer))
        snprintf(message_buffer, sizeof message_buffer, "Error %d.", n);
    return message_buffer;
}

void fatal_set_trap(FatalTrap trap) {
    fatal_trap = trap;
}

void fatal_set_show(FatalShow show) {
    fatal_show = show;
}

// Shows text once and ends the process (or hands over to the test trap).
[[noreturn]] static void fatal_stop(int status, const char *text) {
    if (fatal_trap) {
        // Cleared beforehand because the trap normally leaves by a jump or throw, and the next
        // fatal stop must start afresh.
        fatal_showing = false;
        fatal_trap(status, text);
    }
    if (!fatal_showing) {
        // Set before the text is shown, so a second fatal stop raised while showing it skips the
        // display and exits instead of recursing.
        fatal_showing = true;
        debug_print("fatal: %s\n", text);
        if (fatal_show)
            fatal_show(text);
        else
            fprintf(stderr, "fatal: %s\n", text);
    }
    exit(status);
}

void fatal_message_args(int n, const FillArg *args, int count) {
    char text[256];
    // Leaves before looking up any text, as the lookup itself may be what fails during a fatal
    // stop.
    if (fatal_showing && !fatal_trap) exit(n);
    char format[256];
    // Copied because message_text returns the shared buffer, which another lookup during the
    // filling would overwrite.
    snprintf(format, sizeof format, "%s", message_text(n));
    text_fill_args(text, sizeof text, format, args, count);
    fatal_stop(n, text);
}

void fatal_assert(const char *module, int line) {
    char text[256];
    snprintf(text, sizeof text, "Assertion failed: file %s, line %d", module, line);
    fatal_stop(PVN_ASSERT_STATUS, text);
}

void fatal_internal(const char *module, unsigned line) {
    char text[256];
    snprintf(text, sizeof text, "internal error %s line %u.", module, line);
    fatal_stop(PVN_ASSERT_STATUS, text);
}

// The debug file goes to the user's cache folder (else the runtime folder),
// never into the data folder: a new private file, not through a link.
static FILE *open_debug_file(void) {
    std::string path = user_dir(USER_CACHE);
    if (!path.empty()) {
        path += "/debug";
    } else {
        const char *run = getenv("XDG_RUNTIME_DIR");
        // A relative path is ignored, since it would depend on the current directory.
        if (!run || run[0] != '/') return nullptr;
        path = std::string(run) + "/pvn-debug";
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE *f = fdopen(fd, "w");
    // fdopen takes over the descriptor only on success, so it is closed here on failure.
    if (!f) close(fd);
    return f;
}

void debug_print(const char *format, ...) {
    if (!debug_started) {
        // Set before the markers are tried, so one attempt decides for the whole run; a marker
        // created later has no effect.
        debug_started = true;
        FILE *marker = fopen("tkdebug", "r");
        if (!marker) marker = fopen("bkrdebug", "r");
        if (marker) {
            fclose(marker);
            debug_file = open_debug_file();
        }
    }
    if (!debug_file) return;
    va_list ap;
    va_start(ap, format);
    vfprintf(debug_file, format, ap);
    va_end(ap);
    // Flushed on each call so the last lines survive a crash.
    fflush(debug_file);
}

void messages_reset_for_tests(void) {
    if (debug_file) fclose(debug_file);
    debug_file = nullptr;
    debug_started = false;
    fatal_showing = false;
    fatal_trap = nullptr;
}
