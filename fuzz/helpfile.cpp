// Fuzz target for the help file reader: open, list every name, find a title
// and read every topic of arbitrary bytes.
#include "lists/helpfile.h"
#include "ports/headless/headless.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

static int count_line(void *context, const char *line) {
    (*(size_t *)context)++;
    return line != nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    hl_clear_boxes();
    // fmemopen wants a non-empty buffer; one zero byte is as short as none.
    static const uint8_t nothing = 0;
    FILE *file = fmemopen(size ? (void *)data : (void *)&nothing, size ? size : 1, "rb");
    if (!file) return 0;
    HelpFile help{};
    if (!help_file_attach(&help, file, "PVN.hlp")) return 0;
    char name[HELP_NAME_SIZE];
    char title[HELP_TITLE_SIZE];
    // Enough topics to reach every part of a small input, bounded for speed.
    int limit = help.count < 256 ? help.count : 256;
    for (int i = 0; i < limit; i++) {
        help_file_entry_name(&help, i, name);
        size_t lines = 0;
        help_file_read_topic(&help, i, title, count_line, &lines);
        hl_clear_boxes();
    }
    if (limit > 0) {
        help_file_entry_name(&help, 0, name);
        help_file_find(&help, name);
    }
    help_file_close(&help);
    return 0;
}
