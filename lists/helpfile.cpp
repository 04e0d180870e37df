// helpfile: reading the help file's index, headings and topic bodies.
#include "lists/helpfile.h"

#include "toolkit/toolkit.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/regfile.h"
#include "support/textfill.h"

#include <cstring>

// Serves titles, index names and topic bodies from one open stream. Attaching checks the header
// and turns the index into a table of absolute positions; headings and bodies are read from the
// stream on each request. All calls share the stream's position, so each one seeks before it
// reads, and a body can be read only straight after its heading. A failed open leaves help with no
// stream, no table and a count of 0, which makes later lookups find nothing.
static int16_t get_int16(const uint8_t *p) {
    return (int16_t)(uint16_t)(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before the shift, because a top byte of 128 or more shifted by
// 24 would not fit a signed int. Building the value from bytes also makes it independent of the
// machine's byte order.
static int32_t get_int32(const uint8_t *p) {
    return (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) |
                     ((uint32_t)p[3] << 24));
}

static void show_error(int message, const HelpFile *help) {
    char text[300];
    tk_error_box("%s", text_fill(text, sizeof text, message_text(message), help->name));
}

static void show_read_error(const HelpFile *help) {
    show_error(MSG_ERROR_READING_FILE, help);
}

// Fails the open: message already shown, the stream closed, help emptied.
static int open_failed(HelpFile *help) {
    help_file_close(help);
    return 0;
}

int help_file_open(HelpFile *help, const char *path, const char *name) {
    FILE *file = reg_fopen(path, "rb");
    if (!file) {
        // The fields are filled before the message is shown, since show_error takes the file name
        // from help.
        help->file = nullptr;
        help->count = 0;
        help->positions = nullptr;
        snprintf(help->name, sizeof help->name, "%s", name);
        show_error(MSG_CANNOT_OPEN_FILE, help);
        return 0;
    }
    return help_file_attach(help, file, name);
}

int help_file_open_program(HelpFile *help) {
    char name[64];
    snprintf(name, sizeof name, "%s.hlp", TK_PROGRAM_NAME);
    FileSpec spec;
    char path[FILESPEC_DIR_MAX + FILESPEC_NAME_MAX + 2];
    if (!find_program_file(&spec, name) || !file_spec_path(&spec, path, sizeof path)) {
        // Not found anywhere: the open below fails with the usual message.
        snprintf(path, sizeof path, "%s", name);
    }
    return help_file_open(help, path, name);
}

int help_file_attach(HelpFile *help, FILE *file, const char *name) {
    // Set before the first check, so that open_failed can close the stream and finds a null table
    // instead of a stray pointer.
    help->file = file;
    help->count = 0;
    help->positions = nullptr;
    snprintf(help->name, sizeof help->name, "%s", name);

    // The header and the first index entry must be there, whatever N says.
    uint8_t first[HELP_HEADER_SIZE + HELP_ENTRY_SIZE];
    // Even a file with no topics must hold these 60 bytes. A stored count above 32767 reads as
    // negative and is refused here, which bounds the table allocated below.
    if (fseek(file, 0, SEEK_SET) != 0 || fread(first, 1, sizeof first, file) != sizeof first ||
        get_int16(first) != HELP_MAGIC || get_int16(first + 2) < 0) {
        show_read_error(help);
        return open_failed(help);
    }
    int count = get_int16(first + 2);
    if (count > 0) {
        help->positions = (int64_t *)mem_alloc(sizeof(int64_t) * (size_t)count);
        if (!help->positions) {
            tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
            return open_failed(help);
        }
    }
    // With 10 topics the text area starts at 4 + 56 * 10 = 564, so a stored position of 200
    // becomes 764. The sum is made in 64 bits and cannot overflow.
    const int64_t text_area = HELP_HEADER_SIZE + (int64_t)HELP_ENTRY_SIZE * count;
    // The check above has already read past the first entry, so the stream goes back to the start
    // of the index.
    if (fseek(file, HELP_HEADER_SIZE, SEEK_SET) != 0) {
        show_read_error(help);
        return open_failed(help);
    }
    for (int i = 0; i < count; i++) {
        HelpIndexEntry entry;
        if (fread(&entry, 1, sizeof entry, file) != sizeof entry) {
            show_read_error(help);
            return open_failed(help);
        }
        // Positions are not checked here. read_heading does that on use, so one bad entry spoils
        // its own topic and not the whole file.
        help->positions[i] = get_int32(entry.position) + text_area;
    }
    help->count = count;
    return 1;
}

// Clearing each field makes a second close do nothing. The name is kept.
void help_file_close(HelpFile *help) {
    if (help->file) fclose(help->file);
    help->file = nullptr;
    mem_free(help->positions);
    help->positions = nullptr;
    help->count = 0;
}

int help_file_entry_name(HelpFile *help, int i, char name[HELP_NAME_SIZE]) {
    name[0] = '\0';
    if (!help->file || i < 0 || i >= help->count) return 0;
    HelpIndexEntry entry;
    if (fseek(help->file, HELP_HEADER_SIZE + (long)HELP_ENTRY_SIZE * i, SEEK_SET) != 0 ||
        fread(&entry, 1, sizeof entry, help->file) != sizeof entry)
        return 0;
    // The name should end within its 50 bytes; a damaged one is cut at 49.
    memcpy(name, entry.name, HELP_NAME_SIZE - 1);
    name[HELP_NAME_SIZE - 1] = '\0';
    return 1;
}

// Reads one line of at most HELP_LINE_MAX characters into line, skipping the
// rest of a longer one. Returns 0 at the end of the file with nothing read.
static int read_line(FILE *file, char line[HELP_LINE_MAX + 1]) {
    int length = 0;
    // Held as an int so that a byte of 255 is not taken for EOF. An empty line returns 1 with an
    // empty string, and a last line without a line feed is still delivered.
    int c = getc(file);
    if (c == EOF) return 0;
    while (c != EOF && c != '\n') {
        if (length < HELP_LINE_MAX) line[length++] = (char)c;
        c = getc(file);
    }
    line[length] = '\0';
    return 1;
}

void help_title_from_heading(const char *heading, char title[HELP_TITLE_SIZE]) {
    // An empty heading is not stepped over, as that would pass its NUL.
    const char *rest = heading[0] ? heading + 1 : heading;
    char text[HELP_TITLE_SIZE];
    snprintf(text, sizeof text, "%s", rest);
    // Must come before the blanks are skipped, because the new blank may be a leading one:
    // "@@Funds" becomes "@Funds", then " Funds", then "Funds".
    char *at = strchr(text, '@');
    if (at) *at = ' ';
    const char *start = text;
    while (*start == ' ')
        start++;
    snprintf(title, HELP_TITLE_SIZE, "%s", start);
}

// Seeks to topic i and reads its heading line; 0 when either fails.
static int read_heading(HelpFile *help, int i, char title[HELP_TITLE_SIZE]) {
    title[0] = '\0';
    if (!help->file || i < 0 || i >= help->count) return 0;
    int64_t position = help->positions[i];
    // A seek past the end of the file can succeed; the read of the heading then finds nothing and
    // reports the failure.
    if (position < 0 || fseek(help->file, (long)position, SEEK_SET) != 0) return 0;
    char heading[HELP_LINE_MAX + 1];
    if (!read_line(help->file, heading)) return 0;
    help_title_from_heading(heading, title);
    return 1;
}

int help_file_title(HelpFile *help, int i, char title[HELP_TITLE_SIZE]) {
    return read_heading(help, i, title);
}

// Reads headings from the file one by one up to the match, because index names are cut at 49 bytes
// and could not tell long titles apart.
int help_file_find(HelpFile *help, const char *title) {
    char heading_title[HELP_TITLE_SIZE];
    for (int i = 0; i < help->count; i++)
        if (read_heading(help, i, heading_title) && strcmp(heading_title, title) == 0) return i;
    return -1;
}

HelpStatus help_file_read_topic(HelpFile *help, int i, char title[HELP_TITLE_SIZE],
                                HelpLineFn line_fn, void *context) {
    if (!read_heading(help, i, title)) {
        show_read_error(help);
        return HELP_READ_ERROR;
    }
    char line[HELP_LINE_MAX + 1];
    // read_heading has left the stream at the first body line. The next heading and the end of the
    // file both end the topic normally.
    while (read_line(help->file, line) && line[0] != '@') {
        // The same buffer is used for every line, so line_fn must copy what it wants to keep.
        if (!line_fn(context, line)) {
            tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
            return HELP_NO_MEMORY;
        }
    }
    return HELP_OK;
}
