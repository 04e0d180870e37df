// qt_port: the inner state of the Qt port, shared by its files.
//
// The main window is a QMainWindow holding the menu bar and a QMdiArea; each
// child window is an MDI sub-window whose widget is a scroll area around a
// canvas view, so a window larger than the work area scrolls. A canvas
// draws into a backing image that the view only copies to the screen, so the
// program may draw at any time. The window model (toolkit/window_model.h)
// keeps the front-to-back list of child windows and the queue of events;
// Qt's stacking follows the list, and the queue is delivered by
// tk_process_pending or, once control is back in the event loop, by a
// zero-delay timer.
#pragma once

#include "toolkit/menu_resource.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_model.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <string>
#include <vector>

class QMdiArea;
class QScrollArea;
class QPainter;
class QPrinter;
class QAction;
class QTimer;
class QtView;
class QtSubWindow;

// Everything tk_save_state keeps.
struct QtCanvasState {
    TkPen pen;
    TkBrush brush;
    TkColour text, back;
    int opaque;
    TkFont font;
    QFont qfont;
    int clip_on;
    TkRect clip;
};

struct TkCanvas {
    TkWindow *window;  // the window the canvas belongs to, nullptr for a printed page
    QImage image;      // a window's backing image
    QPainter *painter; // a print job's painter (nullptr for windows)
    QPrinter *printer; // the print job's device
    QtCanvasState st;
    QtCanvasState stack[8];
    int depth;
    TkPoint pos; // the pen position
};

struct TkControl {
    TkWindow *window;
    int kind, id;
    TkRect rect;
    int checked;
    int focused;       // holds the program's keyboard focus (tk_control_focus)
    int min, max, pos; // scroll bars
    int setting;       // the program is setting the bar's range or position
    QPointer<QWidget> widget;
};

// What the window model keeps (title, handler, visible, dead, ...) comes first.
struct TkWindow : WmWindow {
    QPointer<QtSubWindow> sub;    // child windows
    QPointer<QScrollArea> scroll; // between the frame and the view
    QPointer<QtView> view;
    TkCanvas canvas;
    std::vector<TkControl *> controls;
    int width, height;               // the client size
    int placed_width, placed_height; // the size the program placed it at
    int caret_x, caret_y, caret_on, caret_ascent, caret_descent;
};

// The port's program-wide state.
struct QtState {
    QMainWindow *main_frame;
    QMdiArea *mdi;
    TkWindow main;
    std::vector<AccelEntry> accel;
    std::vector<QAction *> actions; // the menu items, one per command
    int scheduled;                  // a delivery timer is set
    int syncing;                    // the port itself is changing Qt's active sub-window
    int wait_cursor;
};
QtState &qt_state(void);

// What the window model asks of this port; installed with the main window.
extern const WmPortOps qt_window_ops;
// Runs a menu command or accelerator: the built-in commands, else TK_EV_COMMAND.
void qt_run_command(int command);
// Maps a Qt key press to a toolkit key; 0 when it has none. *ch receives the
// character typed (TK_KEY_CHAR for one beyond ASCII), 0 for none.
int qt_map_key(int qt_key, Qt::KeyboardModifiers mods, const QString &text, int *shift,
               int *control, int *alt, uint32_t *ch);
// Types text into the active window as key events, one per character (an
// input method's commit).
void qt_type_text(const QString &text);

// Canvas support (qt_canvas.cpp).
void qt_canvas_init(TkCanvas *c, TkWindow *w);
void qt_canvas_resize(TkCanvas *c, int width, int height, qreal dpr);
QFont qt_font(const TkFont *f);
// What a colour paints: a window shows the program's black and white (and
// its blue values) in the application palette's roles for that use, so the
// program follows a light or dark desktop; a printed page keeps them.
enum QtInk { QT_INK_TEXT, QT_INK_BACK, QT_INK_LINE, QT_INK_FILL };
QColor qt_colour(const TkCanvas *c, TkColour colour, QtInk ink);

// Controls (qt_controls.cpp).
void qt_controls_drop(TkWindow *w);
QString qt_caption(const char *caption, char marker);
// The style of check marks and radio marks (forms' and dialogs'): an outline
// that shows on any base, and a ring for the keyboard focus.
QStyle *qt_control_style(void);

// Print jobs (qt_print.cpp): the running job's cancel box keeps events flowing.
int qt_printing(void);

// The canvas view of a child window: shows the backing image and the caret,
// and turns mouse input into toolkit events.
class QtView : public QWidget {
    Q_OBJECT
  public:
    explicit QtView(TkWindow *w);
    TkWindow *window;
    int blink_on;
    QTimer *blink;
    void restart_blink();

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    // A new palette (the desktop went dark or light) redraws the window in it.
    void changeEvent(QEvent *) override;
    // An input method's composed text arrives as typed characters.
    void inputMethodEvent(QInputMethodEvent *) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery) const override;
};

// A window larger than the work area scrolls so that r (client coordinates)
// is in sight: where the focus is, as the keyboard moves it.
void qt_keep_in_sight(TkWindow *w, const QRect &r);

// The client area of a window of the list or graph kind follows its frame's
// size: the canvas and view take it and the window hears TK_EV_RESIZE.
void qt_window_fit(TkWindow *w);

// A child window's frame: its close box asks the program.
class QtSubWindow : public QMdiSubWindow {
    Q_OBJECT
  public:
    explicit QtSubWindow(TkWindow *w);
    TkWindow *window;

  protected:
    void closeEvent(QCloseEvent *) override;
};

// The main frame: closing it asks the program for consent to end.
class QtFrame : public QMainWindow {
    Q_OBJECT
  public:
    QtFrame();

  protected:
    void closeEvent(QCloseEvent *) override;
    void changeEvent(QEvent *) override;
};

// A check box and a radio button that only report clicks: the program sets the mark.
class QtCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};
class QtRadioButton : public QRadioButton {
    Q_OBJECT
  public:
    using QRadioButton::QRadioButton;

  protected:
    void nextCheckState() override {}
};

// Entry points of the port's process (qt_app.cpp).
// Creates the main window with its menu bar and accelerators and shows it;
// a QApplication must exist. Returns 1 on success.
int qt_main_window_create(void);
// Closes every window and forgets the port's state (tests: a fresh start).
void qt_reset(void);
// The whole process entry: single instance, main window, start-up, event loop.
int qt_run(int argc, char **argv);
// The QAction of a menu command, or nullptr.
QAction *qt_menu_action(int command);
