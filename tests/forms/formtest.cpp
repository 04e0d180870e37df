// Shared helpers of the form tests.
#include "tests/forms/formtest.h"

#include "ports/headless/headless.h"
#include "support/resources.h"

// Serves form definitions written in a test and records the events the opened form sends back.
// Both hooks are plain functions, so they reach their objects through globals: fetch through
// active_, log_callback through g_log. One FakeDefs and one log can therefore be in use at a time.
// g_log has to be set before form_open, since creation already calls the callback.
FakeDefs *FakeDefs::active_ = nullptr;

FakeDefs::FakeDefs() {
    active_ = this;
    def_set_source(&FakeDefs::fetch);
}

FakeDefs::~FakeDefs() {
    def_set_source(nullptr);
    active_ = nullptr;
}

void FakeDefs::define(int index, int first, const std::vector<std::string> &lines) {
    // The last id is inclusive: four lines from 63001 give "63001 63004".
    texts_[index] = std::to_string(first) + " " + std::to_string(first + (int)lines.size() - 1);
    for (size_t i = 0; i < lines.size(); i++)
        texts_[first + (int)i] = lines[i];
}

// The pointer returned for a test's own text points into the map, so it lasts only until that
// entry changes or the object goes.
const char *FakeDefs::fetch(int id) {
    if (!active_) return nullptr;
    auto it = active_->texts_.find(id);
    if (it != active_->texts_.end()) return it->second.c_str();
    return res_string(id);
}

EventLog *g_log = nullptr;

std::string EventLog::str(bool all) const {
    std::string out;
    for (const std::string &e : events) {
        // rfind from position 0 is a prefix test, so "activate 1" is dropped whatever its number.
        if (!all && (e == "redrawn" || e.rfind("activate", 0) == 0)) continue;
        if (!out.empty()) out += ", ";
        out += e;
    }
    return out;
}

int log_callback(int event, FormEvent *ev) {
    if (!g_log) return 1;
    std::string name;
    switch (event) {
    case FE_CREATE:
        name = "create";
        break;
    case FE_ENTER:
        name = "enter";
        break;
    case FE_LEAVE:
        name = "leave";
        break;
    case FE_CANCEL:
        name = "cancel";
        break;
    case FE_REDRAWN:
        name = "redrawn";
        break;
    case FE_LIST_MOVE:
        name = "list-move";
        break;
    case FE_COMMAND:
        name = "command " + std::to_string(ev->value);
        break;
    case FE_ACTIVATE:
        name = "activate " + std::to_string(ev->value);
        break;
    case FE_DESTROYED:
        name = "destroyed";
        g_log->destroyed_window = ev->window;
        break;
    default:
        // Item events arrive under the item id; Enter on row 1 of list 100 gives "100/1", a zero
        // value just "100".
        name = std::to_string(event);
        if (ev->value) name += "/" + std::to_string(ev->value);
        break;
    }
    g_log->events.push_back(name);
    // The event is logged first, so events set off by the hook follow "create".
    if (event == FE_CREATE && g_log->on_create) g_log->on_create();
    auto it = g_log->results.find(event);
    return it == g_log->results.end() ? 1 : it->second;
}

TkWindow *open_logged(int index, EventLog *log) {
    g_log = log;
    return form_open(index, log_callback, 0);
}
