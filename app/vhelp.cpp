// vhelp: the help topics window, the topic window and their shared help file.
#include "app/vhelp.h"

#include "forms/form.h"
#include "lists/helpfile.h"
#include "support/messages.h"
#include "support/resources.h"
#include "support/strlist.h"
#include "support/textfill.h"

#include <cstdio>

#define MODULE "vhelp"

namespace {

HelpFile help_file;      // open while either window is open
TkWindow *topics_window; // the topics window, or nullptr
TkWindow *topic_window;  // the topic window, or nullptr
int current_topic = -1;  // the last topic shown (kept after the file closes)

bool open_file(void) {
    return help_file_is_open(&help_file) || help_file_open_program(&help_file);
}

void close_file_if_unused(void) {
    if (!topics_window && !topic_window) help_file_close(&help_file);
}

// Closes a window of this module that another one's Cancel takes along.
void close_window(TkWindow **window) {
    TkWindow *w = *window;
    *window = nullptr;
    if (w) tk_window_close(w);
}

// Appends a body line to the topic window's list, counting the lines.
int add_line(void *context, const char *line) {
    if (!form_set_text(VHELP_LIST, line)) return 0;
    (*(int *)context)++;
    return 1;
}

// Shows topic i in the topic window (the current form).
void show_topic_here(TkWindow *window, int i) {
    PVN_ASSERT(MODULE, help_file_is_open(&help_file) && i >= 0 && i < help_file.count);
    char title[HELP_TITLE_SIZE];
    // The heading first: a topic whose heading cannot be read leaves the
    // window as it was.
    if (!help_file_title(&help_file, i, title)) {
        char text[300];
        text_fill(text, sizeof text, message_text(MSG_ERROR_READING_FILE), help_file.name);
        tk_error_box("%s", text);
        return;
    }
    char window_title[HELP_TITLE_SIZE + 64];
    snprintf(window_title, sizeof window_title, "%s: %s", message_text(MSG_HELP), title);
    tk_window_set_title(window, window_title);
    form_set_text(VHELP_LIST, nullptr);
    current_topic = i;
    form_set_app_data(window, i);
    int lines = 0;
    if (help_file_read_topic(&help_file, i, title, add_line, &lines) != HELP_OK)
        form_set_text(VHELP_LIST, nullptr); // the message is shown; the list stays empty
    else if (lines == 0)
        form_set_text(VHELP_LIST, res_string(VHELP_NO_HELP_TEXT));
    form_enable(VHELP_NEXT, i < help_file.count - 1);
    form_enable(VHELP_PREV, i > 0);
}

int topic_callback(int event, FormEvent *ev) {
    switch (event) {
    case FE_CREATE:
        topic_window = ev->window;
        show_topic_here(ev->window, (int)form_app_data(nullptr));
        return 1;
    case VHELP_SHOW:
        show_topic_here(ev->window, (int)form_app_data(nullptr));
        return 1;
    case VHELP_NEXT:
        if (current_topic + 1 < help_file.count) show_topic_here(ev->window, current_topic + 1);
        return 1;
    case VHELP_PREV:
        if (current_topic > 0) show_topic_here(ev->window, current_topic - 1);
        return 1;
    case VHELP_TOPICS:
        help_topics_open();
        return 1;
    case VHELP_CANCEL:
        close_window(&topics_window);
        topic_window = nullptr;
        close_file_if_unused();
        return 0;
    case FE_CANCEL:
        topic_window = nullptr;
        close_file_if_unused();
        return 0;
    default:
        return 1;
    }
}

// Opens the topic window on topic i, or shows i in the one that is open.
void show_topic(int i) {
    if (topic_window) {
        form_set_app_data(topic_window, i);
        form_send(topic_window, VHELP_SHOW);
        if (topic_window) tk_window_front(topic_window);
        return;
    }
    if (!form_open(VHELP_TOPIC_FORM, topic_callback, i)) {
        topic_window = nullptr;
        close_file_if_unused();
    }
}

void select_current(void) {
    if (current_topic >= 0 && current_topic < help_file.count)
        form_set_value(VHELP_LIST, current_topic, 1);
}

// The topic selected in the topics window's list; -1 without a selection.
int selected_topic(void) {
    StrList *selected = nullptr;
    if (!form_get_value(VHELP_LIST, &selected)) return -1;
    int i = sl_count(selected) > 0 ? (int)sl_data(sl_first(selected)) : -1;
    sl_free(selected);
    return i >= 0 && i < help_file.count ? i : -1;
}

int topics_callback(int event, FormEvent *ev) {
    switch (event) {
    case FE_CREATE: {
        if (!open_file()) return 0;
        char name[HELP_NAME_SIZE];
        for (int i = 0; i < help_file.count; i++) {
            help_file_entry_name(&help_file, i, name);
            if (!form_set_text(VHELP_LIST, name)) {
                tk_error_box("%s", message_text(MSG_OUT_OF_MEMORY));
                close_file_if_unused();
                return 0;
            }
        }
        topics_window = ev->window;
        select_current();
        return 1;
    }
    case VHELP_HELP: {
        int i = selected_topic();
        if (i >= 0) show_topic(i);
        return 1;
    }
    case VHELP_LIST:
        // A double click or Enter shows the topic; a single click only selects.
        if (ev->value == 1) {
            int i = selected_topic();
            if (i >= 0) show_topic(i);
        }
        return 1;
    case FE_ACTIVATE:
        if (ev->value) select_current();
        return 1;
    case VHELP_CANCEL:
        close_window(&topic_window);
        topics_window = nullptr;
        close_file_if_unused();
        return 0;
    case FE_CANCEL:
        topics_window = nullptr;
        close_file_if_unused();
        return 0;
    default:
        return 1;
    }
}

// F1 in a form asks for its topic through the form runtime's hook.
struct InstallHook {
    InstallHook() { form_set_help_hook(help_show_on); }
} install_hook;

} // namespace

void help_topics_open(void) {
    if (topics_window) {
        tk_window_front(topics_window);
        return;
    }
    if (!form_open(VHELP_TOPICS_FORM, topics_callback, 0)) {
        topics_window = nullptr;
        close_file_if_unused();
    }
}

void help_show_on(const char *topic) {
    if (!topic) {
        help_topics_open();
        return;
    }
    if (!open_file()) return;
    int i = help_file_find(&help_file, topic);
    if (i < 0) {
        help_topics_open(); // closes the file again when it cannot open
        return;
    }
    show_topic(i);
}

TkWindow *help_topics_window(void) {
    return topics_window;
}
TkWindow *help_topic_window(void) {
    return topic_window;
}
int help_current_topic(void) {
    return current_topic;
}

void help_reset_for_tests(void) {
    topics_window = nullptr;
    topic_window = nullptr;
    help_file_close(&help_file);
    current_topic = -1;
    form_set_help_hook(help_show_on);
}
