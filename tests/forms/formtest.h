// Shared helpers of the form tests: definitions fed through the reader's
// source hook, and a form opened on the headless screen with a recording callback.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "forms/form.h"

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
