// viewers: the text viewers (see app/viewers.h).
#include "app/viewers.h"

#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "reports/rpt.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/strlist.h"
#include "support/textfill.h"

namespace {

enum { PRINT_COLUMNS = 72 };

// Any name other than the two tested gets the getting-started form.
int viewer_form(const char *file_name) {
    if (strcmp(file_name, VIEW_FILE_ARTICLES) == 0) return FORM_VIEW_ARTICLES;
    if (strcmp(file_name, VIEW_FILE_NEWS) == 0) return FORM_VIEW_NEWS;
    return FORM_VIEW_START;
}

// The form feed is left out on purpose: trimming must not strip a page break that print_lines
// wants to keep.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v';
}

// Adds one piece of a line; false when memory is short.
bool add_line(StrList *list, char *line, int length, bool keep_breaks) {
    // Trims in place and writes the terminator at line[length], so the buffer needs one byte
    // beyond length. A blank line becomes an empty entry and is not dropped.
    while (length > 0 && is_space(line[length - 1]))
        length--;
    line[length] = '\0';
    // For the screen, a line starting with a form feed becomes an empty entry, whatever follows
    // it; for printing it stays whole.
    if (!keep_breaks && line[0] == '\f') line[0] = '\0';
    return sl_append(list, line, 0) == 1;
}

void print_lines(TkWindow *w, const char *file_name) {
    // The file is read again because the lines shown in the window were read without their page
    // breaks.
    StrList *lines = text_file_read(file_name, true);
    if (!lines) return;
    char title[128] = "";
    tk_window_title(w, title, sizeof title);
    // The list is freed here only when printing could not begin; otherwise it is handed to
    // rpt_print_lines and not touched again.
    if (rpt_print_begin(title, nullptr, true, PRINT_COLUMNS)) {
        rpt_print_lines(lines);
        rpt_print_end();
    } else {
        sl_free(lines);
    }
}

int callback(int event, FormEvent *ev) {
    // This is the heap copy made by text_viewer_open. It must last until FE_DESTROYED, as every
    // print reads the file by this name.
    char *name = (char *)form_app_data(nullptr);
    if (!name) return 0;
    switch (event) {
    case FE_CREATE: {
        StrList *lines = text_file_read(name, false);
        // text_file_read has already shown the reason, so the form is refused without a second
        // message.
        if (!lines) return 0;
        form_set_text(VIEW_ID_LIST, nullptr);
        bool ok = true;
        for (StrEntry *e = sl_first(lines); ok && e; e = sl_next(lines, e))
            ok = form_set_text(VIEW_ID_LIST, sl_text(e));
        sl_free(lines);
        if (!ok) tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return ok;
    }
    case VIEW_ID_PRINT:
        print_lines(ev->window, name);
        return 1;
    case FE_COMMAND:
        if (ev->value == CMD_PRINT) print_lines(ev->window, name);
        return 1;
    case FORM_ID_ACCEPT:
    case VIEW_ID_CANCEL:
    case FE_CANCEL:
        // Undoes the Close and Print states set on activation. The name is not freed here but on
        // FE_DESTROYED.
        shell_default_menu();
        return 0;
    case FE_DESTROYED:
        mem_free(name);
        return 1;
    case FE_ACTIVATE:
        if (ev->value) {
            tk_menu_enable(CMD_CLOSE, 1);
            tk_menu_enable(CMD_PRINT, 1);
            tk_menu_enable(CMD_SAVE, 0);
        } else {
            shell_default_menu();
        }
        return 1;
    default:
        return 1;
    }
}

} // namespace

StrList *text_file_read(const char *file_name, bool keep_breaks) {
    FileSpec spec;
    char path[FILESPEC_DIR_MAX + FILESPEC_NAME_MAX + 2];
    FILE *fp = nullptr;
    // fp stays null whether the search, the path or fopen fails, so one message covers all three.
    if (find_program_file(&spec, file_name) && file_spec_path(&spec, path, sizeof path))
        fp = fopen(path, "r");
    if (!fp) {
        char text[300];
        tk_error_box("%s",
                     text_fill(text, sizeof text, message_text(MSG_CANNOT_OPEN_FILE), file_name));
        return nullptr;
    }
    StrList *list = sl_create();
    bool ok = list != nullptr;
    char line[TEXT_LINE_MAX + 1];
    // c is an int so that EOF stays distinct from every byte value.
    int length = 0, c;
    while (ok && (c = fgetc(fp)) != EOF) {
        if (c == '\n') {
            ok = add_line(list, line, length, keep_breaks);
            length = 0;
            continue;
        }
        // The newline test comes first, so a line of exactly TEXT_LINE_MAX characters makes one
        // entry, while one of TEXT_LINE_MAX + 5 makes two, the second with 5 characters.
        if (length == TEXT_LINE_MAX) { // a long line goes on as the next entry
            ok = add_line(list, line, length, keep_breaks);
            length = 0;
        }
        line[length++] = (char)c;
    }
    // Picks up a last line without a newline; a file that ends in one gets no extra empty entry.
    if (ok && length > 0) ok = add_line(list, line, length, keep_breaks);
    fclose(fp);
    // A partly filled list is never returned: the caller gets all lines, or nullptr after a
    // message.
    if (!ok) {
        sl_free(list);
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return nullptr;
    }
    return list;
}

void text_viewer_open(const char *file_name) {
    // The window outlives this call, so it gets its own copy of the name, which is freed below if
    // no window opens.
    char *name = mem_strdup(file_name);
    if (!name) {
        tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
        return;
    }
    if (!form_open(viewer_form(file_name), callback, (intptr_t)name)) mem_free(name);
}
