// vhelp: the help viewer.
//
// Two form windows over the help file PVN.hlp (lists/helpfile.h): the topics
// window (definition 10150) lists every topic of the file's index; the topic
// window (definition 10200) shows one topic's text, with Next and Prev
// stepping through the index and Topics bringing the list back. Each window
// exists at most once. The help file is opened by the first of the two that
// needs it and closed when the last of them closes; the current topic (the
// last one shown) is kept even then.
//
// Help is reached from the Window menu's Help command and F1 with no child
// window (help_topics_open), from F1 in a form (the form runtime's help hook,
// installed at start-up: the topic of the focused item, its group or the
// form), from the graph windows and from the family descriptions of the
// reports (help_show_on).
#pragma once

#include "toolkit/toolkit.h"

// Item ids of the two windows.
enum {
    VHELP_LIST = 4,   // both windows: the topic names / the topic's lines
    VHELP_HELP = 1,   // topics window: show the selected topic
    VHELP_TOPICS = 1, // topic window: the topics window
    VHELP_CANCEL = 2, // both windows: close both
    VHELP_NEXT = 5,   // topic window
    VHELP_PREV = 6,   // topic window
    VHELP_SHOW = 50,  // sent to the topic window: show its (new) topic
    VHELP_TOPICS_FORM = 10150,
    VHELP_TOPIC_FORM = 10200,
};

// String id of "No help on this topic.".
enum { VHELP_NO_HELP_TEXT = 8000 };

// Brings the topics window to the front, or opens it.
void help_topics_open(void);

// Shows the first topic (in index order) whose title equals topic exactly, in
// the topic window; without such a topic, or with topic nullptr, shows the
// topics window instead.
void help_show_on(const char *topic);

// The windows (nullptr when closed) and the current topic, for tests.
TkWindow *help_topics_window(void);
TkWindow *help_topic_window(void);
int help_current_topic(void);
// Forgets every window and closes the file (tests: a fresh start).
void help_reset_for_tests(void);
