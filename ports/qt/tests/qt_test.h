// Helpers of the Qt port's tests: a fresh main window per test, a handler that
// records the events a window gets, and answers for modal boxes.
#pragma once

#include "ports/qt/qt_port.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QString>

#include <functional>
#include <string>
#include <vector>

// What a recording window got.
struct Record {
    std::vector<TkEvent> events;
    int close_on_request = 0; // close the window on TK_EV_CLOSE
    int kinds(int kind) const {
        int n = 0;
        for (const TkEvent &e : events)
            n += e.kind == kind;
        return n;
    }
    const TkEvent *last(int kind) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == kind) return &*it;
        return nullptr;
    }
};
int record_handler(TkWindow *w, TkEvent *e);
// A shown child window recording into r, its client area width × height at (x, y).
TkWindow *record_window(Record *r, const char *title, int x = 10, int y = 10, int width = 300,
                        int height = 200);

// Lets Qt run its queued work (timers, posted events, paints) for a moment.
void spin(int ms = 30);

// Calls answer on the next modal box (message box or dialog) that comes up.
void when_modal(std::function<void(QWidget *)> answer);
// Every message box answered so far by answer_boxes: "Critical: text" etc.
struct BoxLog {
    std::vector<std::string> boxes;
    std::vector<std::string> titles;
};
// Keeps closing every message box that comes up, recording it, until stopped.
void answer_boxes(BoxLog *log);
void stop_answering(void);

// The fixture: a main window for the test, gone afterwards.
class QtPortTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// The pixel of a window's backing image at client coordinates (x, y).
QRgb pixel(TkWindow *w, int x, int y);
// A dark desktop palette, as a dark theme gives the program.
QPalette dark_palette(void);
// The pixels of a widget's picture within 24 of the colour in each channel.
int pixels_near(QWidget *widget, QColor colour);
