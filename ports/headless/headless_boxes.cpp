// headless: message boxes for tests; texts are recorded and echoed to stderr.
#include "app/toolkit.h"
#include "ports/headless/headless.h"
#include "support/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

// Message box texts are formatted into one list, which tests read through hl_boxes, and are echoed
// to stderr as they are shown, so the echo is there even if the test dies later.
static std::vector<std::string> box_log;

static void record(const char *kind, const char *format, va_list ap) {
    // Text past 1023 bytes is cut.
    char text[1024];
    vsnprintf(text, sizeof text, format, ap);
    box_log.push_back(std::string(kind) + ": " + text);
    fprintf(stderr, "PVN %s: %s\n", kind, text);
}

void tk_error_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    record("error", format, ap);
    va_end(ap);
}

void tk_note_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    record("note", format, ap);
    va_end(ap);
}

void tk_warning_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    record("warning", format, ap);
    va_end(ap);
}

// Formats the text itself instead of calling record, because debug_print needs the finished text
// too. It returns like the other boxes and does not end the program.
void tk_fatal_box(const char *format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    debug_print("fatal: %s\n", text);
    box_log.push_back(std::string("fatal: ") + text);
    fprintf(stderr, "PVN fatal: %s\n", text);
}

const std::vector<std::string> &hl_boxes(void) {
    return box_log;
}
void hl_clear_boxes(void) {
    box_log.clear();
}
