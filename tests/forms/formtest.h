// Shared helpers of the form tests: definitions fed through the reader's
// source hook, and a form opened on the headless screen with a recording callback.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "forms/form.h"
#include "ports/headless/headless.h"
#include "support/findfile.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"
#include "toolkit/toolkit.h"

// Definition lines served to the reader instead of the string table while alive.
class FakeDefs {
  public:
    FakeDefs();
    ~FakeDefs();
    // Index id holding "first last" and the lines from first on.
    void define(int index, int first, const std::vector<std::string> &lines);
    void set(int id, const std::string &text) { texts_[id] = text; }

  private:
    static const char *fetch(int id);
    std::map<int, std::string> texts_;
    static FakeDefs *active_;
};

// Every event a test form's callback received, as text: "create", "enter",
// "leave", "cancel", "redrawn", "list-move", "command 262", "activate 1",
// "destroyed", or
// the item id as a number ("100").
struct EventLog {
    std::vector<std::string> events;
    std::map<int, int> results; // event code -> result to return (default 1)
    void (*on_create)(void) = nullptr;
    TkWindow *destroyed_window = nullptr; // ev->window of FE_DESTROYED
    // The events joined with ", ", without redraw and activation events.
    std::string str(bool all = false) const;
    void clear() { events.clear(); }
};

extern EventLog *g_log;
int log_callback(int event, FormEvent *ev);

// Opens a form with the logging callback on a fresh headless screen.
TkWindow *open_logged(int index, EventLog *log);

// Closes every open window and lets the headless port deliver what follows.
inline void close_all_windows(void) {
    StrList *l = tk_window_list();
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        tk_window_close((TkWindow *)sl_data(e));
    sl_free(l);
    hl_pending();
}

// Forms from definition lines on a fresh headless screen, the logging callback attached.
class FormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        startup_dir_set(dir.path().c_str()); // settings files go to the test's folder
        hl_reset();
        form_reset_for_tests();
        unsetenv("FORM");
    }
    void TearDown() override {
        close_all_windows();
        form_set_current_for_tests(nullptr);
        g_log = nullptr;
    }
    TkWindow *open(const std::vector<std::string> &lines) {
        defs.define(63000, 63001, lines);
        TkWindow *w = open_logged(63000, &log);
        if (w) form_set_current_for_tests(form_of_window(w));
        log.clear();
        return w;
    }
    int focus(TkWindow *w) { return form_of_window(w)->current_id; }
    void key(int k) { hl_key(k); }
    // The text of an S field (empty when it holds none).
    std::string text_of(int id) {
        char buf[256] = "";
        form_get_value(id, buf, sizeof buf);
        return buf;
    }
    FakeDefs defs;
    EventLog log;
    TempDir dir;
};
