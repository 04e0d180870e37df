// The Qt port on its own: main window and menus, child windows and their
// events, keys, controls, drawing, dialogs, printing and the clipboard.
#include "ports/qt/tests/qt_test.h"

#include "support/memory.h"
#include "support/strlist.h"
#include "tests/common/testdir.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

using Port = QtPortTest;

// ---- Main window and menus ----------------------------------------------------------

TEST_F(Port, MainWindowHasTheMenuBarOfTheResource) {
    QMainWindow *frame = qt_state().main_frame;
    EXPECT_EQ(frame->windowTitle(), "PVN");
    // The state is a set of flags, and others such as the active flag may be set beside the
    // maximised one, so only that bit is tested.
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    QStringList titles;
    for (QAction *a : frame->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Projection", "&Compare", "&Window"}));
    // The File menu: separators after Save and after Print; accelerators shown.
    QMenu *file = frame->menuBar()->actions()[0]->menu();
    // A separator is written as "-", so that its place among the items takes part in the
    // comparison and not just the captions.
    QStringList items;
    for (QAction *a : file->actions())
        items << (a->isSeparator() ? QString("-") : a->text());
    // The accelerator is part of the action's text, after a tab, which Qt draws in a column of its
    // own.
    EXPECT_EQ(items, QStringList({"&Open\tAlt+O", "&Close", "&Save\tAlt+S", "-",
                                  "Prin&ter Setup...", "&Print\tF3", "-", "&Quit\tAlt+Q"}));
    ASSERT_NE(qt_menu_action(1287), nullptr);
    EXPECT_EQ(qt_menu_action(1287)->text(), "A&bout");
    EXPECT_EQ(qt_menu_action(513)->text(), "&Copy\tCtrl+C");
    // Every item has its own marked letter within its menu.
    for (QAction *top : frame->menuBar()->actions()) {
        // Starts empty for each menu, so two menus may use the same letter. The File menu gathers
        // o, c, s, t, p and q.
        QString letters;
        for (QAction *a : top->menu()->actions()) {
            if (a->isSeparator()) continue;
            qsizetype amp = a->text().indexOf('&');
            // Zero is a good position, as in "&Open". Without the stop here a caption with no mark
            // would give -1, and its first letter would be taken for the marked one.
            ASSERT_GE(amp, 0) << a->text().toStdString();
            QChar letter = a->text().at(amp + 1).toLower();
            EXPECT_FALSE(letters.contains(letter)) << a->text().toStdString();
            letters += letter;
        }
    }
    EXPECT_TRUE(tk_menu_enabled(262));
    tk_menu_enable(262, 0);
    EXPECT_FALSE(tk_menu_enabled(262));
    // The toolkit's answer and the Qt action must agree, since the user sees only the action.
    EXPECT_FALSE(qt_menu_action(262)->isEnabled());
    EXPECT_FALSE(tk_menu_enabled(4242)); // no such item
}

// Works the Window menu through its own actions. The numbered entries run from the front window to
// the back one, so activating a window changes both the order and the marks.
TEST_F(Port, WindowMenuListsTheWindowsAndTilesThem) {
    QMenu *menu = qt_state().main_frame->menuBar()->actions()[4]->menu();
    // Sends the signal that Qt sends as a menu opens, so the window entries are up to date, and
    // then lists what a user would see. Call it again after each change of windows.
    auto texts = [menu] {
        emit menu->aboutToShow();
        QStringList out;
        for (QAction *a : menu->actions())
            if (!a->isSeparator() && a->isVisible()) out << a->text();
        return out;
    };
    QStringList fixed = {"&Switch to Window",
                         "Close &All Windows",
                         "&Help",
                         "&Newsletter",
                         "A&rticles",
                         "A&bout",
                         "&Tile",
                         "&Cascade",
                         "Close &Window\tCtrl+F4",
                         "Ne&xt Window\tCtrl+F6"};
    // With no window open the menu ends at its fixed items, which is why the later checks can skip
    // fixed.size() entries to reach the windows.
    EXPECT_EQ(texts(), fixed);
    Record a, b;
    TkWindow *wa = record_window(&a, "Alpha & Co");
    TkWindow *wb = record_window(&b, "Beta", 40, 40);
    ASSERT_NE(wb, nullptr);
    // Beta was opened last and stands in front, so it is number 1. The "&" of a title is doubled,
    // or Qt would take it as the mark of a shortcut letter.
    EXPECT_EQ(texts(), fixed + QStringList({"&1 Beta", "&2 Alpha && Co"}));
    // The last entry is the window at the back, here Alpha, which is not the active one and so has
    // no check mark.
    QAction *alpha = menu->actions().last();
    EXPECT_FALSE(alpha->isChecked());
    alpha->trigger();
    EXPECT_EQ(tk_active_window(), wa);
    EXPECT_EQ(texts().mid(fixed.size()), QStringList({"&1 Alpha && Co", "&2 Beta"}));
    // With two windows listed last, size() - 2 is the first of them, now Alpha, the active window.
    EXPECT_TRUE(menu->actions().at(menu->actions().size() - 2)->isChecked());
    // Tile lays the two side by side in the work area; Next Window cycles.
    for (QAction *act : menu->actions())
        if (act->text() == "&Tile") act->trigger();
    // Overlap is tested rather than exact places, as those depend on the size of the work area.
    EXPECT_FALSE(wa->sub->geometry().intersects(wb->sub->geometry()));
    for (QAction *act : menu->actions())
        if (act->text().startsWith("Ne&xt")) act->trigger();
    // Alpha was active before the command, so with two windows the next one is Beta.
    EXPECT_EQ(tk_active_window(), wb);
}

// ---- Child windows ------------------------------------------------------------------

TEST_F(Port, ShowFrontAndCloseSendActivationAndDestroyedEvents) {
    Record a, b;
    TkWindow *wa = record_window(&a, "Alpha");
    ASSERT_NE(wa, nullptr);
    EXPECT_EQ(tk_active_window(), wa);
    // Stops the test here if no event came, since the next line reads through the pointer.
    ASSERT_NE(a.last(TK_EV_ACTIVATE), nullptr);
    EXPECT_EQ(a.last(TK_EV_ACTIVATE)->active, 1);

    TkWindow *wb = record_window(&b, "Beta", 40, 40);
    EXPECT_EQ(tk_active_window(), wb);
    // Opening a second window tells the first that it is no longer active as well as telling the
    // second that it is.
    EXPECT_EQ(a.last(TK_EV_ACTIVATE)->active, 0);
    EXPECT_EQ(b.last(TK_EV_ACTIVATE)->active, 1);
    // Qt keeps its own idea of the active child window, and it must not drift from the toolkit's.
    EXPECT_EQ(qt_state().mdi->activeSubWindow(), wb->sub.data());

    // The list runs from front to back, with the title as each entry's text and the window as its
    // data. The caller frees the list; the windows themselves live on.
    StrList *l = tk_window_list();
    ASSERT_EQ(sl_count(l), 2);
    EXPECT_STREQ(sl_text(sl_at(l, 0)), "Beta");
    EXPECT_EQ((TkWindow *)sl_data(sl_at(l, 1)), wa);
    sl_free(l);

    // Redraws arrive once the loop runs, for the whole client area.
    spin();
    ASSERT_NE(b.last(TK_EV_REDRAW), nullptr);
    // 300 by 200 is the client size that record_window gives when the call names no size.
    EXPECT_EQ(b.last(TK_EV_REDRAW)->rect.right, 300);
    EXPECT_EQ(b.last(TK_EV_REDRAW)->rect.bottom, 200);

    // A click on the window behind brings it to the front before the mouse event.
    a.events.clear();
    QTest::mouseClick(wa->view, Qt::LeftButton, Qt::NoModifier, QPoint(15, 25));
    ASSERT_EQ(tk_active_window(), wa);
    // Two events at least, the activation and the mouse press. The activation must be first, so
    // that a handler given the press already belongs to the active window.
    ASSERT_GE(a.events.size(), 2u);
    EXPECT_EQ(a.events[0].kind, TK_EV_ACTIVATE);
    const TkEvent *m = a.last(TK_EV_MOUSE_DOWN);
    ASSERT_NE(m, nullptr);
    // The event carries client coordinates, the same as the point clicked in the view.
    EXPECT_EQ(m->x, 15);
    EXPECT_EQ(m->y, 25);

    // The close box only asks; the program decides.
    wa->sub->close();
    // One request was sent and nothing destroyed, because close_on_request is not set in this
    // Record.
    EXPECT_EQ(a.kinds(TK_EV_CLOSE), 1);
    EXPECT_EQ(a.kinds(TK_EV_DESTROYED), 0);
    EXPECT_TRUE(tk_window_visible(wa));

    // This call does close the window, without asking. The handler hears TK_EV_DESTROYED once, and
    // the next window in the order becomes active.
    tk_window_close(wa);
    EXPECT_EQ(a.kinds(TK_EV_DESTROYED), 1);
    EXPECT_EQ(tk_active_window(), wb);
    EXPECT_EQ(b.last(TK_EV_ACTIVATE)->active, 1);
    l = tk_window_list();
    EXPECT_EQ(sl_count(l), 1);
    sl_free(l);
}

// Alpha is closed from inside its own event handler, while the key press that led to it is still
// being delivered to its view.
TEST_F(Port, WindowClosedFromItsOwnHandlerAndBuiltinCommands) {
    Record a, b;
    // Makes the record handler answer TK_EV_CLOSE by closing the window, where the test above
    // leaves the request unanswered.
    a.close_on_request = 1;
    TkWindow *wa = record_window(&a, "Alpha");
    TkWindow *wb = record_window(&b, "Beta", 50, 50);
    // Command 1 brings the bottom-most window to the front.
    ASSERT_TRUE(tk_builtin_command(TK_CMD_NEXT_WINDOW));
    EXPECT_EQ(tk_active_window(), wa);
    // Ctrl+F4 is command 3: a close request to the active window, which closes itself.
    QTest::keyClick(wa->view, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(a.kinds(TK_EV_CLOSE), 1);
    // The window is gone by the time keyClick returns; no turn of the event loop is needed for it.
    EXPECT_EQ(a.kinds(TK_EV_DESTROYED), 1);
    EXPECT_EQ(tk_active_window(), wb);
    // Runs what the closing may have left to the event loop while Beta is still open, before the
    // last window goes too.
    spin();
    tk_window_close(wb);
    // With no window left there is no active one, and the answer is null.
    EXPECT_EQ(tk_active_window(), nullptr);
}

// A handler that closes its window again when told it is destroyed.
int close_again(TkWindow *w, TkEvent *e) {
    // The window's data is the Record passed to tk_window_create.
    Record *r = (Record *)tk_window_data(w);
    if (r) r->events.push_back(*e);
    // Calls back into the close that is sending this event. The second call has to notice that the
    // window is already going, or the two would call each other without end.
    if (e->kind == TK_EV_DESTROYED) tk_window_close(w);
    return 1;
}

// The handler closes its window a second time from within the first close, and the counts show
// whether the second call had any effect.
TEST_F(Port, ClosingAgainFromTheDestroyedEventDoesNothing) {
    Record a, b;
    // Beta is opened first, so that Alpha is in front when it closes and the activation has
    // somewhere to go.
    TkWindow *wb = record_window(&b, "Beta");
    TkWindow *wa = tk_window_create("Alpha", close_again, &a);
    ASSERT_NE(wa, nullptr);
    tk_window_show(wa, 1);
    tk_window_close(wa);
    // A count of one shows that the nested close sent no event of its own.
    EXPECT_EQ(a.kinds(TK_EV_DESTROYED), 1);
    EXPECT_EQ(tk_active_window(), wb);
    StrList *l = tk_window_list();
    EXPECT_EQ(sl_count(l), 1);
    sl_free(l);
    // Anything the nested close had left to the event loop would run here, inside the test.
    spin();
}

TEST_F(Port, WindowLargerThanTheAreaScrollsInsideItsFrameAndHidingMovesTheFocus) {
    Record a, b;
    TkWindow *wa = record_window(&a, "Alpha");
    TkWindow *wb = record_window(&b, "Beta");
    TkRect area;
    // The main window's client rectangle is the work area in which the child windows lie.
    tk_window_client_rect(tk_main_window(), &area);
    // The area must be wider than a window of the default 300, or Alpha would need scroll bars too
    // and the check for none below would not hold.
    EXPECT_GT(area.right, 300);
    tk_window_place(wb, 40, 40, area.right * 2, area.bottom * 2);
    spin();
    // The client keeps its size; the frame, title and close box stay in the
    // work area and the client scrolls inside it.
    TkRect r;
    tk_window_client_rect(wb, &r);
    EXPECT_EQ(r.right, area.right * 2);
    EXPECT_EQ(r.bottom, area.bottom * 2);
    // The canvas image is measured in device pixels: at a ratio of 2, a client 1000 wide needs an
    // image 2000 wide.
    EXPECT_EQ(wb->canvas.image.width(), (int)(r.right * wb->canvas.image.devicePixelRatio()));
    EXPECT_TRUE(QRect(0, 0, area.right, area.bottom).contains(wb->sub->geometry()))
        << wb->sub->geometry().width() << " x " << wb->sub->geometry().height();
    EXPECT_TRUE(wb->scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(wb->scroll->verticalScrollBar()->isVisible());
    QScrollBar *down = wb->scroll->verticalScrollBar();
    down->setValue(down->maximum());
    // Scrolled to the end, the client's bottom edge lies above the frame's own, so the last row
    // can be reached.
    EXPECT_LT(wb->view->mapTo(wb->sub, QPoint(0, r.bottom)).y(), wb->sub->height());
    // Where the focus goes is brought into sight: a control at the far
    // corner, then the caret of a field back at the top left.
    auto in_sight = [wb](const QRect &client) {
        // The visible part of the client, in client coordinates: the viewport's top left corner
        // mapped into the view, with the viewport's size. Scrolled 500 to the right, it starts at
        // x = 500.
        QRect shown(wb->view->mapFrom(wb->scroll->viewport(), QPoint(0, 0)),
                    wb->scroll->viewport()->size());
        return shown.contains(client);
    };
    // Back to the top left, so that the far corner is out of sight and the focus has something to
    // scroll to.
    down->setValue(0);
    wb->scroll->horizontalScrollBar()->setValue(0);
    // A control of 80 by 30, ending 10 short of the client's right and bottom edges. In a client
    // of 1600 by 1000 it is 1510, 960 to 1590, 990.
    TkRect corner = {r.right - 90, r.bottom - 40, r.right - 10, r.bottom - 10};
    TkControl *button = tk_control_create(wb, TK_PUSH_BUTTON, 7, &corner, "Far", 1, 1);
    ASSERT_NE(button, nullptr);
    // Without this the check after the focus would also pass if nothing had scrolled.
    EXPECT_FALSE(in_sight(QRect(corner.left, corner.top, 80, 30)));
    tk_control_focus(button, 1);
    EXPECT_TRUE(in_sight(QRect(corner.left, corner.top, 80, 30)));
    // The focus is taken from the button before the caret is set, so that only the caret asks to
    // be in sight.
    tk_control_focus(button, 0);
    tk_caret_set(wb, 20, 30);
    // The caret is set at a baseline and reaches upwards from it: with an ascent of 12 and a
    // baseline of 30 it covers rows 18 to 29.
    EXPECT_TRUE(in_sight(QRect(20, 30 - wb->caret_ascent, 1, wb->caret_ascent)));
    // A window that fits has none.
    EXPECT_FALSE(wa->scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(wa->scroll->verticalScrollBar()->isVisible());
    tk_window_show(wb, 0);
    // Hiding the active window activates the next visible one, as closing it does, but the hidden
    // window stays alive.
    EXPECT_EQ(tk_active_window(), wa);
    EXPECT_FALSE(tk_window_visible(wb));
    tk_window_set_title(wa, "Renamed");
    char title[8];
    // The result is the length without the terminator. "Renamed" has 7 letters, so it just fits
    // the 8 bytes with its terminator.
    EXPECT_EQ(tk_window_title(wa, title, sizeof title), 7);
    EXPECT_STREQ(title, "Renamed");
    EXPECT_EQ(wa->sub->windowTitle(), "Renamed");
}

// Dragging a window's frame larger: a list window's client grows in height
// only, a graph's in both, and both hear TK_EV_RESIZE; a plain window's frame
// keeps its size.
TEST_F(Port, ListAndGraphWindowsFollowTheirFrameAndPlainOnesKeepTheirSize) {
    struct {
        int kind;
        // The client starts at 400 by 250. A list takes only the height, to 400 by 310, and a
        // graph takes both, to 500 by 310.
        int width, height; // the client after the frame grew by 100 x 60
        int resizes;
    } cases[] = {
        {TK_WINDOW_PLAIN, 400, 250, 0},
        {TK_WINDOW_LIST, 400, 310, 1},
        {TK_WINDOW_GRAPH, 500, 310, 1},
    };
    for (auto c : cases) {
        // A new Record for each kind, so the counts start at zero.
        Record r;
        TkWindow *w = tk_window_create("Sized", record_handler, &r);
        ASSERT_NE(w, nullptr);
        // The kind is set before the window is placed and shown, so the first layout already
        // follows it.
        tk_window_set_kind(w, c.kind);
        tk_window_place(w, 10, 10, 400, 250);
        tk_window_show(w, 1);
        spin();
        // Placing and showing a window is the program's own doing and must not be reported as a
        // resize.
        EXPECT_EQ(r.kinds(TK_EV_RESIZE), 0) << c.kind;
        // The frame is larger than the client by its title and borders, so sizes are compared with
        // this one rather than with 400 by 250.
        QSize frame = w->sub->size();
        w->sub->resize(frame + QSize(100, 60));
        spin();
        // Hands over the toolkit events that are still queued, so the count of resizes below is
        // final.
        tk_process_pending();
        TkRect client;
        tk_window_client_rect(w, &client);
        EXPECT_EQ(client.right, c.width) << c.kind;
        EXPECT_EQ(client.bottom, c.height) << c.kind;
        // The canvas has to grow with the client, or drawing in the new rows would have no pixels
        // to go to.
        EXPECT_EQ(w->canvas.image.height(), (int)(c.height * w->canvas.image.devicePixelRatio()))
            << c.kind;
        EXPECT_EQ(r.kinds(TK_EV_RESIZE), c.resizes) << c.kind;
        // A plain window goes back to the frame it had; the other two keep the size they were
        // dragged to.
        EXPECT_EQ(w->sub->size(), c.resizes ? frame + QSize(100, 60) : frame) << c.kind;
        if (c.resizes) {
            // Maximised, the client takes the whole work area (a list keeps its width).
            w->sub->showMaximized();
            spin();
            tk_window_client_rect(w, &client);
            EXPECT_GT(client.bottom, c.height) << c.kind;
            // Compares two truths: a graph must have become wider and a list must not have.
            EXPECT_EQ(client.right > c.width, c.kind == TK_WINDOW_GRAPH) << c.kind;
        }
        tk_window_close(w);
    }
}

// Invalidated areas and posted events both wait until pending events are processed; neither
// reaches the handler during the call that asks for it.
TEST_F(Port, PostedEventsAndMergedRedraws) {
    Record a;
    TkWindow *wa = record_window(&a, "Alpha");
    // Lets the redraw of the newly shown window go by, so that only the events asked for below are
    // counted.
    tk_process_pending();
    a.events.clear();
    TkRect r1{10, 10, 20, 20}, r2{50, 5, 60, 30};
    // The two areas become one redraw of the rectangle around both: left is the lesser of 10 and
    // 50, top of 10 and 5, right the greater of 20 and 60, bottom of 20 and 30.
    tk_invalidate(wa, &r1);
    tk_invalidate(wa, &r2);
    TkEvent e = tk_event(TK_EV_COMMAND, wa);
    e.command = 77;
    tk_post_event(wa, &e);
    tk_process_pending();
    // Three calls give two events, the joined redraw first and the posted command after it.
    ASSERT_EQ(a.events.size(), 2u);
    EXPECT_EQ(a.events[0].kind, TK_EV_REDRAW);
    EXPECT_EQ(a.events[0].rect.left, 10);
    EXPECT_EQ(a.events[0].rect.top, 5);
    EXPECT_EQ(a.events[0].rect.right, 60);
    EXPECT_EQ(a.events[0].rect.bottom, 30);
    EXPECT_EQ(a.events[1].command, 77);
}

// ---- Keys ---------------------------------------------------------------------------

TEST_F(Port, KeysArriveAsToolkitCodes) {
    Record a;
    TkWindow *wa = record_window(&a, "Keys");
    struct Case {
        int qt_key;
        Qt::KeyboardModifiers mods;
        // What the key event must carry. A letter with Ctrl arrives as its lower case code less
        // 96, so Ctrl+Y is 121 - 96 = 25. Shift and Ctrl are reported apart from the code, even
        // where they have already changed it, as with Shift+Delete.
        int code, shift, control;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, TK_KEY_TAB, 0, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, TK_KEY_BACK_TAB, 1, 0},
        {Qt::Key_Return, Qt::NoModifier, TK_KEY_ENTER, 0, 0},
        {Qt::Key_Escape, Qt::NoModifier, TK_KEY_ESCAPE, 0, 0},
        {Qt::Key_Backspace, Qt::NoModifier, TK_KEY_BACKSPACE, 0, 0},
        {Qt::Key_Delete, Qt::NoModifier, TK_KEY_DELETE, 0, 0},
        {Qt::Key_Delete, Qt::ShiftModifier, TK_KEY_CLEAR, 1, 0},
        {Qt::Key_Up, Qt::NoModifier, TK_KEY_UP, 0, 0},
        {Qt::Key_Down, Qt::NoModifier, TK_KEY_DOWN, 0, 0},
        {Qt::Key_Left, Qt::NoModifier, TK_KEY_LEFT, 0, 0},
        {Qt::Key_Right, Qt::NoModifier, TK_KEY_RIGHT, 0, 0},
        {Qt::Key_Home, Qt::NoModifier, TK_KEY_LINE_START, 0, 0},
        {Qt::Key_End, Qt::NoModifier, TK_KEY_LINE_END, 0, 0},
        {Qt::Key_Home, Qt::ControlModifier, TK_KEY_FIRST, 0, 1},
        // A word at a time, Ctrl+Delete a word; redo.
        {Qt::Key_Left, Qt::ControlModifier, TK_KEY_LEFT, 0, 1},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, TK_KEY_RIGHT, 1, 1},
        {Qt::Key_Delete, Qt::ControlModifier, TK_KEY_CLEAR, 0, 1},
        {Qt::Key_Backspace, Qt::ControlModifier, TK_KEY_BACKSPACE, 0, 1},
        {Qt::Key_Y, Qt::ControlModifier, 'y' - 96, 0, 1},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 'z' - 96, 1, 1},
        {Qt::Key_End, Qt::ControlModifier, TK_KEY_LAST, 0, 1},
        {Qt::Key_PageUp, Qt::NoModifier, TK_KEY_PAGE_UP, 0, 0},
        {Qt::Key_PageDown, Qt::NoModifier, TK_KEY_PAGE_DOWN, 0, 0},
        {Qt::Key_R, Qt::ControlModifier, 'r' - 96, 0, 1},
        {Qt::Key_A, Qt::NoModifier, 'a', 0, 0},
        {Qt::Key_5, Qt::NoModifier, '5', 0, 0},
        {Qt::Key_Space, Qt::NoModifier, TK_KEY_SPACE, 0, 0},
        {Qt::Key_F5, Qt::NoModifier, TK_KEY_F(5), 0, 0},
        // Ctrl+Tab and Ctrl+F6 are not left to the MDI area.
        {Qt::Key_Tab, Qt::ControlModifier, TK_KEY_TAB, 0, 1},
    };
    for (const Case &c : cases) {
        // Cleared for each key, so that last() cannot find the event of the key before.
        a.events.clear();
        QTest::keyClick(wa->view, (Qt::Key)c.qt_key, c.mods);
        const TkEvent *k = a.last(TK_EV_KEY);
        // The key is printed in hex, as the values of Qt's special keys are usually given.
        ASSERT_NE(k, nullptr) << "Qt key " << std::hex << c.qt_key << " " << c.mods;
        EXPECT_EQ(k->key, c.code) << "Qt key " << std::hex << c.qt_key;
        EXPECT_EQ(k->shift, c.shift) << "Qt key " << std::hex << c.qt_key;
        EXPECT_EQ(k->control, c.control) << "Qt key " << std::hex << c.qt_key;
    }
    // A typed capital comes as itself.
    a.events.clear();
    QTest::keyClicks(wa->view, "Q");
    ASSERT_NE(a.last(TK_EV_KEY), nullptr);
    EXPECT_EQ(a.last(TK_EV_KEY)->key, 'Q');
}

// An accelerator takes its key for itself: the window sees either the command or the key, never
// both in the cases tried here.
TEST_F(Port, AcceleratorsRunTheirCommandsUnlessTheItemIsDisabled) {
    Record a;
    TkWindow *wa = record_window(&a, "Accel");
    // The main window's handler passes the commands the shell does not run on to
    // the active window; F3 is Print, Ctrl+F6 the next window, F1 field help.
    QTest::keyClick(wa->view, Qt::Key_F3);
    const TkEvent *c = a.last(TK_EV_COMMAND);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->command, 262);
    // The key that ran the command must not also be handed to the window as typing.
    EXPECT_EQ(a.kinds(TK_EV_KEY), 0);
    a.events.clear();
    tk_menu_enable(262, 0);
    QTest::keyClick(wa->view, Qt::Key_F3);
    EXPECT_EQ(a.kinds(TK_EV_COMMAND), 0);
    // A disabled item still keeps its key, so F3 does not fall through to the window as an
    // ordinary key press.
    EXPECT_EQ(a.kinds(TK_EV_KEY), 0);
    QTest::keyClick(wa->view, Qt::Key_F2);
    // Disabling one item leaves the other accelerators working: F2 still brings its own command,
    // 5377.
    ASSERT_NE(a.last(TK_EV_COMMAND), nullptr);
    EXPECT_EQ(a.last(TK_EV_COMMAND)->command, 5377);
}

// ---- Controls -----------------------------------------------------------------------

TEST_F(Port, ControlsReportClicksAndKeepTheirState) {
    Record a;
    TkWindow *wa = record_window(&a, "Controls");
    // Each rectangle is left, top, right, bottom, with the right and bottom edges outside it. The
    // scroll bar stands at x = 270 to 289, clear of the point where the wheel is turned below.
    TkRect rb{10, 10, 110, 40}, rc{10, 50, 150, 70}, rr{10, 80, 150, 100}, rs{270, 0, 290, 190};
    TkControl *button = tk_control_create(wa, TK_PUSH_BUTTON, 5, &rb, "~Recalc", 1, 1);
    TkControl *check = tk_control_create(wa, TK_CHECK_BOX, 6, &rc, "Check", 1, 1);
    TkControl *radio = tk_control_create(wa, TK_RADIO_BUTTON, 7, &rr, "Radio", 1, 1);
    TkControl *bar = tk_control_create(wa, TK_SCROLL_BAR, 8, &rs, nullptr, 1, 1);
    ASSERT_TRUE(button && check && radio && bar);
    // The toolkit marks the shortcut letter with "~", which becomes Qt's "&".
    EXPECT_EQ(qobject_cast<QPushButton *>(button->widget.data())->text(), "&Recalc");
    // 10, 10, 110, 40 as edges is a width of 110 - 10 = 100 and a height of 40 - 10 = 30.
    EXPECT_EQ(button->widget->geometry(), QRect(10, 10, 100, 30));

    QTest::mouseClick(button->widget, Qt::LeftButton);
    ASSERT_NE(a.last(TK_EV_CONTROL), nullptr);
    EXPECT_EQ(a.last(TK_EV_CONTROL)->id, 5);
    EXPECT_EQ(a.last(TK_EV_CONTROL)->source, button);

    // The point is near the left edge, where a check box has its mark, rather than in the middle
    // of the widget.
    QTest::mouseClick(check->widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
    EXPECT_EQ(a.last(TK_EV_CONTROL)->id, 6);
    // A click is only reported. The mark changes when the program sets it, so the Qt widget must
    // not switch itself on either.
    EXPECT_FALSE(tk_control_check(check));
    EXPECT_FALSE(qobject_cast<QAbstractButton *>(check->widget.data())->isChecked());
    tk_control_set_check(check, 1);
    EXPECT_TRUE(qobject_cast<QAbstractButton *>(check->widget.data())->isChecked());
    QTest::mouseClick(radio->widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, 10));
    EXPECT_EQ(a.last(TK_EV_CONTROL)->id, 7);
    EXPECT_FALSE(qobject_cast<QAbstractButton *>(radio->widget.data())->isChecked());

    // A scroll bar reports the action and stays where the program put it.
    tk_scroll_set_range(bar, 0, 50);
    tk_scroll_set_pos(bar, 10);
    QScrollBar *s = static_cast<QScrollBar *>(bar->widget.data());
    // Sets off the same action as a click on the bar's arrow, without needing to know where the
    // style draws it.
    s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(a.last(TK_EV_CONTROL)->action, TK_SCROLL_LINE_DOWN);
    EXPECT_EQ(tk_scroll_pos(bar), 10);
    // Qt would move the slider by itself. Its value must be put back, or the bar would show a
    // place the program never chose.
    EXPECT_EQ(s->value(), 10);
    s->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(a.last(TK_EV_CONTROL)->action, TK_SCROLL_PAGE_UP);
    // A position beyond the range is held at its end, so 99 in a range of 0 to 50 becomes 50.
    tk_scroll_set_pos(bar, 99);
    EXPECT_EQ(tk_scroll_pos(bar), 50);
    // The program moving the bar reports nothing; the page is the rows shown.
    a.events.clear();
    tk_scroll_set_pos(bar, 20);
    tk_scroll_set_range(bar, 0, 40);
    tk_scroll_set_page(bar, 12);
    EXPECT_EQ(a.kinds(TK_EV_CONTROL), 0);
    EXPECT_EQ(s->pageStep(), 12);
    // The wheel beside a scroll bar asks for the view three lines on a notch,
    // from where the bar is, within its range.
    struct Wheel {
        // A notch is 120, and turning towards the user is negative and moves down. From 20, -120
        // gives 20 + 3 = 23 and 240 gives 20 - 6 = 14. From 1, 120 stops at 0, and from 38, -360
        // would reach 47 but stops at 40.
        int delta, pos, thumb;
    } wheels[] = {{-120, 20, 23}, {240, 20, 14}, {120, 1, 0}, {-360, 38, 40}};
    for (const Wheel &c : wheels) {
        // The event asks for a position but does not move the bar, so each case sets its own
        // starting point.
        tk_scroll_set_pos(bar, c.pos);
        a.events.clear();
        // The event is made by hand, with no pixel distance, so only the angle counts. It is sent
        // to the view and not to the bar, at a point beside it.
        QWheelEvent wheel(QPointF(200, 100), wa->view->mapToGlobal(QPointF(200, 100)), QPoint(),
                          QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(wa->view, &wheel);
        ASSERT_EQ(a.kinds(TK_EV_CONTROL), 1) << c.delta;
        EXPECT_EQ(a.last(TK_EV_CONTROL)->action, TK_SCROLL_VIEW);
        EXPECT_EQ(a.last(TK_EV_CONTROL)->id, 8);
        EXPECT_EQ(a.last(TK_EV_CONTROL)->thumb, c.thumb) << c.delta;
    }
    // Dragging the thumb (after the wheel) follows the mouse from where it was.
    tk_scroll_set_pos(bar, 20);
    a.events.clear();
    QRect thumb;
    {
        // QScrollBar has no public call for where its thumb is, so the style is asked. The option
        // must carry the bar's own range, position and page, or the rectangle would be that of
        // another bar.
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = Qt::Vertical;
        opt.minimum = s->minimum(), opt.maximum = s->maximum();
        opt.sliderPosition = opt.sliderValue = s->sliderPosition();
        opt.pageStep = s->pageStep(), opt.singleStep = s->singleStep();
        opt.subControls = QStyle::SC_All;
        thumb =
            s->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, s);
    }
    QPoint grab = thumb.center();
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, grab);
    // Made by hand so that the left button counts as held during the move, which is what makes it
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(0, 8)),
                     s->mapToGlobal(QPointF(grab + QPoint(0, 8))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(s, &move);
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, grab + QPoint(0, 8));
    ASSERT_NE(a.last(TK_EV_CONTROL), nullptr);
    EXPECT_EQ(a.last(TK_EV_CONTROL)->action, TK_SCROLL_VIEW);
    // Bounds and not one number, since the length of the groove depends on the style. With 100
    // pixels of travel over 40 rows, 8 pixels are about 3 rows, so the result stays well under 30.
    EXPECT_GT(a.last(TK_EV_CONTROL)->thumb, 20);
    EXPECT_LT(a.last(TK_EV_CONTROL)->thumb, 30);

    // A disabled button cannot be pressed.
    a.events.clear();
    tk_control_enable(button, 0);
    QTest::mouseClick(button->widget, Qt::LeftButton);
    EXPECT_EQ(a.kinds(TK_EV_CONTROL), 0);
    tk_control_destroy(radio);
    // Four controls were made, and destroying one takes it out of the window's list as well.
    EXPECT_EQ(wa->controls.size(), 3u);
}

// ---- Drawing ------------------------------------------------------------------------

TEST_F(Port, RectanglesExcludeTheirRightAndBottomEdges) {
    Record a;
    TkWindow *wa = record_window(&a, "Draw");
    // The first redraw erases the window to white, so it has to be over before anything is drawn
    // that is to be looked at.
    tk_process_pending();
    TkCanvas *c = tk_window_canvas(wa);
    TkRect r{10, 10, 20, 20};
    // From 10 to 20 covers pixels 10 to 19. The outline therefore passes through 10, 10 and 19,
    // 19, while 20, 20 is outside and 15, 15 is the empty middle.
    tk_frame_rect(c, &r);
    EXPECT_EQ(pixel(wa, 10, 10), 0x000000u);
    EXPECT_EQ(pixel(wa, 19, 19), 0x000000u);
    EXPECT_EQ(pixel(wa, 20, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(wa, 15, 15), 0xFFFFFFu);
    TkBrush red{TK_PATTERN_SOLID, TK_RED};
    tk_set_brush(c, &red);
    TkRect f{30, 30, 40, 35};
    // Fills columns 30 to 39 and rows 30 to 34, so column 40 and row 35 stay white.
    tk_fill_rect(c, &f);
    EXPECT_EQ(pixel(wa, 30, 30), 0xFF0000u);
    EXPECT_EQ(pixel(wa, 39, 34), 0xFF0000u);
    EXPECT_EQ(pixel(wa, 40, 34), 0xFFFFFFu);
    EXPECT_EQ(pixel(wa, 39, 35), 0xFFFFFFu);
    // A clip keeps drawing out; the state stack brings the old state back.
    tk_save_state(c);
    TkRect clip{50, 50, 60, 60};
    tk_set_clip(c, &clip);
    TkBrush blue{TK_PATTERN_SOLID, TK_BLUE};
    tk_set_brush(c, &blue);
    TkRect big{45, 45, 70, 70};
    tk_fill_rect(c, &big);
    EXPECT_EQ(pixel(wa, 47, 47), 0xFFFFFFu);
    EXPECT_EQ(pixel(wa, 55, 55), 0x0000FFu);
    // Brings back the clip along with the brush: the same fill is red afterwards and now reaches
    // 47, 47, which the clip had kept white.
    tk_restore_state(c);
    TkBrush b;
    tk_get_brush(c, &b);
    EXPECT_EQ(b.colour, TK_RED);
    tk_fill_rect(c, &big);
    EXPECT_EQ(pixel(wa, 47, 47), 0xFF0000u);
    // Scrolling moves the pixels and erases what it uncovers.
    TkRect all{0, 0, 300, 200};
    // Moves everything up by 20, so the red at row 30 is now at row 10 and the 20 rows from 180
    // down are uncovered.
    tk_scroll_rect(c, &all, 0, -20);
    EXPECT_EQ(pixel(wa, 30, 10), 0xFF0000u);
    EXPECT_EQ(pixel(wa, 47, 190), 0xFFFFFFu);
    // A redraw erases its area to white before the handler draws.
    tk_invalidate(wa, nullptr);
    // Invalidating with no rectangle means the whole client, so what was drawn outside a redraw is
    // lost here.
    tk_process_pending();
    EXPECT_EQ(pixel(wa, 30, 10), 0xFFFFFFu);
}

// Measures six sizes of the fixed-pitch font, then draws two letters and counts dark pixels above
// and below the baseline.
TEST_F(Port, FixedPitchFontsMeasureAndDrawAtTheBaseline) {
    Record a;
    TkWindow *wa = record_window(&a, "Text", 10, 10, 400, 200);
    tk_process_pending();
    TkCanvas *c = tk_window_canvas(wa);
    int heights[6];
    const int sizes[6] = {16, 14, 12, 11, 10, 9};
    for (int i = 0; i < 6; i++) {
        TkFont f{0, sizes[i]};
        ASSERT_TRUE(tk_select_font(c, &f));
        TkFontMetrics m;
        tk_font_metrics(c, &m);
        // The height of a line is the ascent, the descent and the leading together.
        heights[i] = m.ascent + m.descent + m.leading;
        EXPECT_GT(m.zero_width, 0);
        // The narrowest and the widest letters give the same width only in a fixed-pitch font. A
        // length of -1 measures the whole string.
        EXPECT_EQ(tk_text_width(c, "iiii", -1), tk_text_width(c, "WWWW", -1)) << sizes[i];
        // A length of 2 measures just the first two of the four characters.
        EXPECT_EQ(tk_text_width(c, "0000", 2), 2 * m.zero_width);
    }
    // Only the largest and the smallest are compared; nothing is asked of sizes next to each
    // other.
    EXPECT_GT(heights[0], heights[5]);
    TkFont f{TK_FONT_BOLD, 12};
    tk_select_font(c, &f);
    TkFontMetrics m;
    tk_font_metrics(c, &m);
    // Opaque text fills its cell with the back colour; glyphs sit on the baseline.
    tk_set_back_colour(c, TK_YELLOW);
    tk_set_text_opaque(c, 1);
    tk_draw_text(c, 20, 100, "HH", -1);
    // The y given to the text is its baseline, so its cell begins one ascent higher: with an
    // ascent of 12, at row 88.
    EXPECT_EQ(pixel(wa, 20, 100 - m.ascent), 0xFFFF00u);
    // Ink is a pixel with a grey value under 100. The yellow behind the letters has about 215, so
    // it is not counted. Row 100 itself is in neither count.
    int ink_above = 0, ink_below = 0;
    for (int x = 20; x < 20 + 2 * m.zero_width; x++) {
        for (int y = 100 - m.ascent; y < 100; y++)
            ink_above += qGray(pixel(wa, x, y)) < 100;
        for (int y = 101; y < 100 + m.descent; y++)
            ink_below += qGray(pixel(wa, x, y)) < 100;
    }
    EXPECT_GT(ink_above, 10);
    EXPECT_EQ(ink_below, 0); // "H" has no descender
}

// ---- Dialogs ------------------------------------------------------------------------

TEST_F(Port, MessageBoxesAreCaptionedWithTheProgramName) {
    BoxLog log;
    answer_boxes(&log);
    // The argument contains a "%s" of its own, which must come out as it is and not be formatted a
    // second time.
    tk_error_box("Cannot open %s.", "x%sy");
    tk_note_box("Done.");
    tk_warning_box("Careful.");
    ASSERT_EQ(log.boxes.size(), 3u);
    // The log puts the kind of the box's icon before its text, so these lines check both.
    EXPECT_EQ(log.boxes[0], "Critical: Cannot open x%sy.");
    EXPECT_EQ(log.boxes[1], "Information: Done.");
    EXPECT_EQ(log.boxes[2], "Warning: Careful.");
    for (const std::string &t : log.titles)
        EXPECT_EQ(t, "PVN");
}

TEST_F(Port, AskBoxReturnsThePressedButton) {
    // Picks 1 to 3 press the button of that number, and 4 uses the close box.
    for (int pick = 1; pick <= 4; pick++) {
        // Arranged before the call, because tk_ask_box does not return until its box has been
        // answered.
        when_modal([pick](QWidget *m) {
            QMessageBox *box = qobject_cast<QMessageBox *>(m);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "PVN");
            if (pick == 4) {
                box->close(); // the close box counts as the third button
                return;
            }
            // The captions may carry an "&" for their shortcut letter, so it is taken out before
            // they are compared with "B1" to "B3".
            QList<QAbstractButton *> buttons = box->buttons();
            for (QAbstractButton *b : buttons)
                if (b->text().remove('&') == QString("B%1").arg(pick)) b->click();
        });
        EXPECT_EQ(tk_ask_box("Save it?", "B1", "B2", "B3"), pick == 4 ? 3 : pick);
    }
    // Each button has a letter for Alt, its own marked one or the first free
    // one, none twice, so the box is answered from the keyboard.
    const struct {
        // What the program passes, with "~" marking a letter. In Save, Skip, Stop the S is taken
        // by the first, so the others get k and t. In "A&B" the "&" is a plain character and is
        // doubled, and Close takes l because Cancel has C.
        const char *b1, *b2, *b3;
        const char *shown; // the three captions as Qt shows them
    } cases[] = {
        {"Save", "Discard", "Cancel", "&Save|&Discard|&Cancel"},
        {"Save", "Skip", "Stop", "&Save|S&kip|S&top"},
        {"Keep ~all", "Keep", "Quit", "Keep &all|&Keep|&Quit"},
        {"A&B", "Cancel", "Close", "&A&&B|&Cancel|C&lose"},
    };
    for (const auto &c : cases) {
        QStringList shown;
        QList<QKeySequence> keys;
        when_modal([&shown, &keys](QWidget *m) {
            QMessageBox *box = qobject_cast<QMessageBox *>(m);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton *b : box->buttons()) {
                shown << b->text();
                // The key sequence that Qt itself reads from the caption, which shows that the
                // letter works and not only that it is marked.
                keys << QKeySequence::mnemonic(b->text());
            }
            box->reject();
        });
        EXPECT_EQ(tk_ask_box("Save it?", c.b1, c.b2, c.b3), 3);
        // Both lists are sorted, because the box arranges its buttons in the platform's order and
        // not in the order they were passed.
        QStringList want = QString(c.shown).split('|');
        want.sort();
        shown.sort();
        EXPECT_EQ(shown, want) << c.shown;
        ASSERT_EQ(keys.size(), 3);
        EXPECT_FALSE(keys[0].isEmpty() || keys[1].isEmpty() || keys[2].isEmpty()) << c.shown;
        EXPECT_TRUE(keys[0] != keys[1] && keys[1] != keys[2] && keys[0] != keys[2]) << c.shown;
    }
}

// What sort_proc leaves behind for the checks: the items reported, in order, and the radio button
// that was marked when OK was pressed.
struct SortDialog {
    std::vector<int> pressed;
    int chosen = 0;
};

// The dialog's callback. It comes first with TK_DLG_INIT to set up the items, then once for each
// item used. The number given to tk_dialog_end becomes the result of tk_dialog_run.
static void sort_proc(TkDialog *d, int event, int id, void *data) {
    SortDialog *s = (SortDialog *)data;
    if (event == TK_DLG_INIT) {
        tk_dialog_set_check(d, 5, 1);
        tk_dialog_enable(d, 13, 0);
        return;
    }
    s->pressed.push_back(id);
    // The buttons do not mark themselves when pressed; the program sets the mark, and setting one
    // clears the others.
    if (id >= 5 && id <= 13) tk_dialog_set_check(d, id, 1);
    if (id == 1) {
        // The choice is read back from the dialog and not from the presses, so it is right even if
        // the user changed nothing.
        for (int r = 5; r <= 13; r++)
            if (tk_dialog_check(d, r)) s->chosen = r;
        tk_dialog_end(d, 1);
    }
    if (id == 2) tk_dialog_end(d, 2);
}

TEST_F(Port, SortDialogRunsFromItsResource) {
    SortDialog s;
    when_modal([](QWidget *m) {
        EXPECT_EQ(m->windowTitle(), "Sort Funds by:");
        // Room for the whole title (bold, as title bars have it) beside the title bar's buttons.
        QFont bold = m->font();
        bold.setBold(true);
        // The six font heights are the allowance for the title bar's own buttons.
        EXPECT_GE(m->width(), QFontMetrics(bold).horizontalAdvance(m->windowTitle()) +
                                  6 * m->fontMetrics().height());
        QList<QRadioButton *> radios = m->findChildren<QRadioButton *>();
        // Items 5 to 13, so radios[0] is item 5 and radios[8] is item 13, the one that sort_proc
        // disables.
        ASSERT_EQ(radios.size(), 9);
        EXPECT_TRUE(radios[0]->isChecked());
        EXPECT_FALSE(radios[8]->isEnabled());
        for (QRadioButton *r : radios)
            if (r->text() == "Yield")
                QTest::mouseClick(r, Qt::LeftButton, Qt::NoModifier, QPoint(6, r->height() / 2));
        // The program set the mark, and only one radio button holds it.
        int on = 0;
        for (QRadioButton *r : radios)
            on += r->isChecked();
        EXPECT_EQ(on, 1);
        for (QPushButton *b : m->findChildren<QPushButton *>())
            if (b->text() == "OK") b->click();
    });
    EXPECT_EQ(tk_dialog_run(400, sort_proc, &s), 1);
    EXPECT_EQ(s.chosen, 9);
    // "Yield" is item 9 and OK is item 1. The set-up event returns early and is not recorded.
    EXPECT_EQ(s.pressed, std::vector<int>({9, 1}));

    // From the keyboard: the dialog starts on the chosen button with its
    // focus shown; the arrows move and choose, passing over the disabled
    // last one and round to the first; Enter is OK.
    SortDialog k;
    when_modal([](QWidget *m) {
        QList<QRadioButton *> radios = m->findChildren<QRadioButton *>();
        ASSERT_EQ(radios.size(), 9);
        // Gives the event loop time to show the dialog and settle the focus before it is checked.
        spin(20);
        ASSERT_EQ(QApplication::focusWidget(), radios[0]);
        EXPECT_TRUE(radios[0]->hasFocus());
        struct Press {
            Qt::Key key;
            int focused; // the radio button that has the focus and the mark after it
        };
        // Up from button 0 goes round to 7, not 8, because 8 is disabled; Down from 7 passes over
        // 8 to 0.
        const Press presses[] = {{Qt::Key_Down, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 1},
                                 {Qt::Key_Left, 0}, {Qt::Key_Up, 7},    {Qt::Key_Down, 0},
                                 {Qt::Key_Up, 7}};
        for (const Press &p : presses) {
            // The focus widget is asked for anew each time, as the press before has moved it.
            QTest::keyClick(QApplication::focusWidget(), p.key);
            EXPECT_EQ(QApplication::focusWidget(), radios[p.focused]) << p.focused;
            for (int i = 0; i < radios.size(); i++)
                EXPECT_EQ(radios[i]->isChecked(), i == p.focused) << p.focused << " " << i;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(tk_dialog_run(400, sort_proc, &k), 1);
    EXPECT_EQ(k.chosen, 12);
    // Each move is reported like a click, as the button's place plus 5: places 1, 2, 1, 0, 7, 0, 7
    // are items 6, 7, 6, 5, 12, 5, 12, and Enter adds item 1.
    EXPECT_EQ(k.pressed, std::vector<int>({6, 7, 6, 5, 12, 5, 12, 1}));

    // On a dark palette the focused radio button shows its focus: a ring in
    // the highlight colour around its mark, which the others do not have.
    QPalette light = QApplication::palette();
    QApplication::setPalette(dark_palette());
    SortDialog f;
    when_modal([](QWidget *m) {
        QList<QRadioButton *> radios = m->findChildren<QRadioButton *>();
        ASSERT_EQ(radios.size(), 9);
        spin(20);
        ASSERT_EQ(QApplication::focusWidget(), radios[0]);
        QColor h = QApplication::palette().color(QPalette::Highlight);
        // Both buttons may have pixels close to the highlight colour for other reasons, so the
        // unfocused one is taken off as the ground level.
        EXPECT_GE(pixels_near(radios[0], h) - pixels_near(radios[1], h), 30);
        QTest::keyClick(m, Qt::Key_Escape);
    });
    EXPECT_EQ(tk_dialog_run(400, sort_proc, &f), 2);
    // The palette belongs to the whole application and would otherwise stay dark for the tests
    // that follow.
    QApplication::setPalette(light);

    // Escape is the close box, item 2.
    SortDialog t;
    when_modal([](QWidget *m) { QTest::keyClick(m, Qt::Key_Escape); });
    EXPECT_EQ(tk_dialog_run(401, sort_proc, &t), 2);
    EXPECT_EQ(t.pressed, std::vector<int>({2}));
    // A dialog that does not exist gives -1, which cannot be mistaken for the items 1 and 2 that
    // end a dialog.
    EXPECT_EQ(tk_dialog_run(12345, sort_proc, &t), -1);
}

TEST_F(Port, FileDialogsOfferTheProgramsFileType) {
    TempDir dir;
    write_file(dir.file("plan.pvn"), "x");
    char name[512];
    when_modal([&dir](QWidget *m) {
        QFileDialog *fd = qobject_cast<QFileDialog *>(m);
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->windowTitle(), "Open Projection");
        // The type "PVN" becomes both the name of the filter and, in lower case, its pattern.
        EXPECT_EQ(fd->nameFilters().first(), "PVN files (*.pvn)");
        fd->selectFile(QString::fromStdString(dir.file("plan.pvn")));
        // QFileDialog::accept is protected, but as a slot it can be called by its name.
        QMetaObject::invokeMethod(fd, "accept");
    });
    ASSERT_TRUE(tk_file_open_dialog("Open Projection", "PVN", name, sizeof name));
    EXPECT_EQ(std::string(name), dir.file("plan.pvn"));
    // A name typed without the extension opens the file of the type, as
    // saving adds it; a file that has the typed name itself is taken as it is.
    write_file(dir.file("notes"), "x");
    BoxLog not_found; // a "not found" box is closed, and counted here
    answer_boxes(&not_found);
    // "plan" exists only as plan.pvn and so gets the extension; "notes" exists under that very
    // name and stays as typed.
    for (const char *typed : {"plan", "notes"}) {
        when_modal([&dir, typed](QWidget *m) {
            QFileDialog *fd = qobject_cast<QFileDialog *>(m);
            ASSERT_NE(fd, nullptr);
            // The object name of the entry field in Qt's own file dialog. A native dialog has no
            // such child, so this works only with the Qt one.
            QLineEdit *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(dir.file(typed)));
            QTest::keyClick(edit, Qt::Key_Return);
            if (fd->isVisible()) fd->reject(); // not found: the test fails below
        });
        ASSERT_TRUE(tk_file_open_dialog("Open Projection", "PVN", name, sizeof name)) << typed;
        EXPECT_EQ(std::string(name), dir.file(typed == std::string("plan") ? "plan.pvn" : typed));
    }
    // Ends the answering before the dialogs below, so the log holds only what the two typed names
    // brought up.
    stop_answering();
    // The text after << is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(not_found.boxes.empty()) << not_found.boxes.front();
    // Saving adds the extension; a name that does not fit is no choice.
    when_modal([&dir](QWidget *m) {
        QFileDialog *fd = qobject_cast<QFileDialog *>(m);
        ASSERT_NE(fd, nullptr);
        fd->selectFile(QString::fromStdString(dir.file("new")));
        QMetaObject::invokeMethod(fd, "accept");
    });
    ASSERT_TRUE(tk_file_save_dialog("Save Projection As", "PVN", "new.pvn", name, sizeof name));
    EXPECT_EQ(std::string(name), dir.file("new.pvn"));
    when_modal([&dir](QWidget *m) {
        QFileDialog *fd = qobject_cast<QFileDialog *>(m);
        ASSERT_NE(fd, nullptr);
        fd->selectFile(QString::fromStdString(dir.file("new")));
        QMetaObject::invokeMethod(fd, "accept");
    });
    // The path does not fit in 8 bytes. The call reports no choice rather than handing back a
    // shortened name.
    EXPECT_FALSE(tk_file_save_dialog("Save", "PVN", "", name, 8));
    when_modal([](QWidget *m) { qobject_cast<QDialog *>(m)->reject(); });
    EXPECT_FALSE(tk_file_open_dialog("Open", "PVN", name, sizeof name));
    // After two calls without a choice the buffer is empty and no longer holds the new.pvn of the
    // earlier save.
    EXPECT_STREQ(name, "");
}

// Saving onto a file that is there: a projection is replaced only when the
// user says so (the default keeps it); another file or a folder is refused
// and the dialog stays open for another name.
TEST_F(Port, SaveDialogNeverReplacesAFileUnasked) {
    TempDir dir;
    std::string record(112, '\0');
    record[0] = 1; // a savings projection
    write_file(dir.file("plan.pvn"), record);
    write_file(dir.file("PVN.d01"), "fund database pages");
    // A folder whose name already has the extension, so that typing "old" leads to it.
    mkdir(dir.file("old.pvn").c_str(), 0755);
    struct Step {
        const char *typed;
        const char *said; // the box that comes up
        bool replace;     // answered with Replace, else with Enter (the default)
    };
    const Step steps[] = {
        {"PVN.d01", "'PVN.d01' is not a projection file", false},
        {"old", "'old.pvn' is a folder", false},
        {"plan", "'plan.pvn' already exists. Replace it?", false}, // Enter keeps it
        {"plan", "'plan.pvn' already exists. Replace it?", true},
    };
    std::vector<std::string> said;
    // One visit to the file dialog goes through all the steps. Only the last one lets it close, so
    // tk_file_save_dialog is called once.
    when_modal([&](QWidget *m) {
        QFileDialog *fd = qobject_cast<QFileDialog *>(m);
        ASSERT_NE(fd, nullptr);
        QLineEdit *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->selectedText(), "Untitled"); // typing replaces the suggestion
        for (const Step &step : steps) {
            // Waits for the message box itself (not the file dialog under it).
            QTimer *t = new QTimer(fd);
            // Accepting the dialog blocks inside the message box, so the answer has to come from a
            // timer that looks every 5 ms for the box.
            t->setInterval(5);
            QObject::connect(t, &QTimer::timeout, t, [t, &said, &step] {
                QMessageBox *mb = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!mb || !mb->isVisible()) return;
                // Stopped before the box is answered, so the timer cannot fire again and answer
                // twice.
                t->stop();
                said.push_back(mb->text().toStdString());
                if (step.replace) {
                    for (QAbstractButton *b : mb->buttons())
                        if (b->text() == "&Replace") b->click();
                } else {
                    QTest::keyClick(mb, Qt::Key_Return);
                }
                if (mb->isVisible()) mb->reject(); // never left waiting
            });
            // Started before accept is invoked, which comes back only when the box has been
            // answered.
            t->start();
            fd->selectFile(QString::fromStdString(dir.file(step.typed)));
            QMetaObject::invokeMethod(fd, "accept");
            // Removed in each step, so that a timer whose box never came up cannot answer the box
            // of the next step.
            delete t;
            if (!step.replace) {
                EXPECT_TRUE(fd->isVisible()) << step.typed;
            }
        }
    });
    char name[512];
    ASSERT_TRUE(tk_file_save_dialog("Save as:", "PVN", "Untitled", name, sizeof name));
    EXPECT_EQ(std::string(name), dir.file("plan.pvn"));
    ASSERT_EQ(said.size(), 4u);
    // The expected words may be only a part of the message, so they are searched for and not
    // compared whole.
    for (size_t i = 0; i < said.size(); i++)
        EXPECT_NE(said[i].find(steps[i].said), std::string::npos) << said[i];
    // The dialog only chooses a name. Even after Replace the old file is unchanged, since the
    // writing is left to the caller.
    EXPECT_EQ(read_file(dir.file("PVN.d01")), "fund database pages");
    EXPECT_EQ(read_file(dir.file("plan.pvn")), record);
}

// ---- Printing -----------------------------------------------------------------------

// A PDF setup block naming the file.
static void *pdf_setup(const std::string &path, int *size) {
    // The block as used here: byte 6 is the destination, 128 bytes from 16 name the printer, and
    // 256 bytes from 144 name the file. The caller frees it with mem_free.
    unsigned char *s = (unsigned char *)tk_print_setup_default(size);
    if (!s) return nullptr;
    s[6] = 2; // destination: a PDF file
    memset(s + 16, 0, 128);
    // Cuts a longer path at 255 characters, so the name always ends inside its field.
    snprintf((char *)s + 144, 256, "%s", path.c_str());
    return s;
}

static std::string pdf_text(const std::string &pdf) {
    // The quotes keep a path with spaces together as one argument, and the tool's error messages
    // are dropped. If it cannot run, the result is an empty string.
    std::string cmd = "pdftotext -layout '" + pdf + "' - 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

TEST_F(Port, PrintsPagesToAPdfFile) {
    TempDir dir;
    BoxLog log;
    answer_boxes(&log);
    int size = 0;
    void *setup = pdf_setup(dir.file("out.pdf"), &size);
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(size, 512);
    // False means that nothing had to be corrected, so the block built by pdf_setup is accepted as
    // it is.
    EXPECT_FALSE(tk_print_setup_check(setup, size));
    TkPrintJob *job = tk_print_start(setup, size, "Report");
    ASSERT_NE(job, nullptr);
    int w, h;
    tk_print_page_size(job, &w, &h);
    EXPECT_GT(w, 1000);
    // Taller than wide: the default page is upright.
    EXPECT_GT(h, w);
    TkCanvas *c = tk_print_canvas(job);
    for (int page = 1; page <= 2; page++) {
        ASSERT_TRUE(tk_print_start_page(job));
        TkRect band;
        int bands = 0;
        // The page is drawn once for each band until none is left. Here one band covers the whole
        // page, but the loop is the form that drawing code has to follow.
        while (tk_print_next_band(job, &band)) {
            bands++;
            EXPECT_EQ(band.right, w);
            char line[64];
            snprintf(line, sizeof line, "Page %d of the report", page);
            TkFontMetrics m;
            tk_font_metrics(c, &m);
            // Text is placed by its baseline, so adding the ascent puts the top of the line at
            // 100.
            tk_draw_text(c, 100, 100 + m.ascent, line, -1);
            TkRect frame{100, 300, 900, 400};
            tk_frame_rect(c, &frame);
        }
        EXPECT_EQ(bands, 1);
        ASSERT_TRUE(tk_print_end_page(job));
    }
    ASSERT_TRUE(tk_print_end(job));
    mem_free(setup);
    // It says where the output went.
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0], "Information: Printed to " + dir.file("out.pdf"));
    std::string text = pdf_text(dir.file("out.pdf"));
    // The tool may not be installed, in which case the checks of the text are skipped and those
    // above still count.
    if (text.empty()) GTEST_SKIP() << "pdftotext is not available";
    EXPECT_NE(text.find("Page 1 of the report"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of the report"), std::string::npos) << text;
    EXPECT_NE(text.find('\f'), std::string::npos); // two pages
}

TEST_F(Port, CancelledPrintingSaysSoAndLeavesNoFile) {
    TempDir dir;
    int size = 0;
    void *setup = pdf_setup(dir.file("gone.pdf"), &size);
    BoxLog log;
    answer_boxes(&log);
    TkPrintJob *job = tk_print_start(setup, size, "Report");
    ASSERT_NE(job, nullptr);
    // tk_print_start returns while this box is still up, so it is found by its object name under
    // the main window and not through when_modal.
    QDialog *box = qt_state().main_frame->findChild<QDialog *>("pvn-print-cancel");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QLabel *>()->text(), "Printing Report...");
    ASSERT_TRUE(tk_print_start_page(job));
    // Pressed in the middle of a page. The job itself goes on existing, and the calls that follow
    // learn of it by failing.
    box->findChild<QPushButton *>()->click();
    TkRect band;
    EXPECT_FALSE(tk_print_next_band(job, &band));
    EXPECT_FALSE(tk_print_end_page(job));
    // A cancelled job is still ended by this call, which returns false.
    EXPECT_FALSE(tk_print_end(job));
    mem_free(setup);
    // Three calls failed, but the user is told only once.
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0], "Critical: Printing cancelled by user.");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("gone.pdf"))));
}

// A PDF job makes a new file: it never writes through a link or over a file
// that is there, and a cancelled job removes only what it made.
TEST_F(Port, PdfPrintingMakesANewFileBesideWhatIsThere) {
    TempDir dir;
    write_file(dir.file("target.txt"), "someone's document");
    // A link with the name that the job will ask for. Writing through it would overwrite
    // target.txt.
    ASSERT_EQ(symlink(dir.file("target.txt").c_str(), dir.file("link.pdf").c_str()), 0);
    write_file(dir.file("kept.pdf"), "an earlier report");
    struct Case {
        // A taken name gets a number before its extension, so kept.pdf leads to kept-2.pdf.
        const char *named, *written;
    } cases[] = {{"link.pdf", "link-2.pdf"}, {"kept.pdf", "kept-2.pdf"}};
    for (const Case &c : cases) {
        BoxLog log;
        answer_boxes(&log);
        int size = 0;
        void *setup = pdf_setup(dir.file(c.named), &size);
        TkPrintJob *job = tk_print_start(setup, size, "Report");
        ASSERT_NE(job, nullptr);
        ASSERT_TRUE(tk_print_start_page(job));
        TkRect band;
        while (tk_print_next_band(job, &band))
            tk_draw_text(tk_print_canvas(job), 100, 100, "text", -1);
        ASSERT_TRUE(tk_print_end_page(job));
        ASSERT_TRUE(tk_print_end(job));
        mem_free(setup);
        ASSERT_EQ(log.boxes.size(), 1u) << c.named;
        EXPECT_EQ(log.boxes[0], "Information: Printed to " + dir.file(c.written));
        // A PDF file starts with these five characters, so this shows that real output went to the
        // new name.
        EXPECT_EQ(read_file(dir.file(c.written)).substr(0, 5), "%PDF-") << c.written;
    }
    EXPECT_EQ(read_file(dir.file("target.txt")), "someone's document");
    EXPECT_EQ(read_file(dir.file("kept.pdf")), "an earlier report");

    // Cancelled onto a taken name: the new file goes, the old ones stay.
    BoxLog log;
    answer_boxes(&log);
    int size = 0;
    void *setup = pdf_setup(dir.file("kept.pdf"), &size);
    TkPrintJob *job = tk_print_start(setup, size, "Report");
    ASSERT_NE(job, nullptr);
    // kept.pdf and the kept-2.pdf from the loop are both taken, so the third name is used. The
    // file is there as soon as the job starts, before any page.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("kept-3.pdf"))));
    qt_state()
        .main_frame->findChild<QDialog *>("pvn-print-cancel")
        ->findChild<QPushButton *>()
        ->click();
    // Cancelled before the first page, so not even one can be started.
    EXPECT_FALSE(tk_print_start_page(job));
    EXPECT_FALSE(tk_print_end(job));
    mem_free(setup);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("kept-3.pdf"))));
    EXPECT_EQ(read_file(dir.file("kept.pdf")), "an earlier report");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir.file("kept-2.pdf"))));
}

TEST_F(Port, UnwritablePdfIsAPrintingError) {
    int size = 0;
    void *setup = pdf_setup("/nonexistent-folder/x.pdf", &size);
    BoxLog log;
    answer_boxes(&log);
    // With no job there is nothing to end, but the setup block is still the caller's to free.
    EXPECT_EQ(tk_print_start(setup, size, "Report"), nullptr);
    mem_free(setup);
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0], "Critical: Printing error.");
}

TEST_F(Port, StoredSetupIsCheckedAndCorrected) {
    int size = 0;
    unsigned char *good = (unsigned char *)tk_print_setup_default(&size);
    ASSERT_NE(good, nullptr);
    EXPECT_FALSE(tk_print_setup_check(good, size));
    // One kind of damage: its name for the messages, and a function that spoils a single field of
    // a sound block.
    struct Damage {
        const char *what;
        void (*spoil)(unsigned char *);
    } cases[] = {
        {"wrong magic", [](unsigned char *s) { s[0] = 'X'; }},
        {"unknown destination", [](unsigned char *s) { s[6] = 9; }},
        {"orientation", [](unsigned char *s) { s[7] = 200; }},
        {"page size",
         [](unsigned char *s) { s[8] = 0xFF, s[9] = 0xFF, s[10] = 0xFF, s[11] = 0x7F; }},
        {"copies", [](unsigned char *s) { s[12] = 0, s[13] = 0x80; }},
        {"unterminated file", [](unsigned char *s) { memset(s + 144, 'a', 256); }},
        {"not a PDF file",
         [](unsigned char *s) { snprintf((char *)s + 144, 256, "/home/u/.profile"); }},
        {"printer of another machine",
         [](unsigned char *s) { s[6] = 1, snprintf((char *)s + 16, 128, "no-such-printer"); }},
    };
    for (const Damage &d : cases) {
        unsigned char block[512];
        // Each damage is done to a fresh copy, so the cases cannot hide or add to one another.
        memcpy(block, good, sizeof block);
        d.spoil(block);
        // True means that something was corrected. The second call must say false, which shows
        // that the corrected values pass the same check.
        EXPECT_TRUE(tk_print_setup_check(block, 512)) << d.what;
        // Corrected once, it stays as it is.
        EXPECT_FALSE(tk_print_setup_check(block, 512)) << d.what;
        // Byte 143 + 256 = 399 is the last one of the file name's field, which runs from 144. A
        // zero there holds even for the case that fills the whole field with letters.
        EXPECT_EQ(block[143 + 256], 0) << d.what; // the file name ends inside its field
    }
    unsigned char named[512];
    memcpy(named, good, sizeof named);
    named[6] = 2;
    snprintf((char *)named + 144, 256, "/home/u/.profile");
    // A name without the extension is corrected by adding it, and the rest of the path is kept.
    EXPECT_TRUE(tk_print_setup_check(named, 512));
    EXPECT_STREQ((char *)named + 144, "/home/u/.profile.pdf");
    EXPECT_FALSE(tk_print_setup_check(good, 100)); // another size is never touched
    mem_free(good);
}

TEST_F(Port, SetupDialogReportsAChangeAndKeepsTheBlockSound) {
    TempDir dir;
    int size = 0;
    void *setup = pdf_setup(dir.file("first.pdf"), &size);
    ASSERT_NE(setup, nullptr);
    // Cancelled: no change.
    when_modal([](QWidget *m) { qobject_cast<QDialog *>(m)->reject(); });
    // The result tells whether the block was changed, so cancelling gives false.
    EXPECT_FALSE(tk_print_setup_dialog(setup, size));
    // Accepted as it stands: nothing changed either. The dialog keeps the
    // setup (OK, not Print) and says where F3 prints.
    when_modal([&dir](QWidget *m) {
        EXPECT_EQ(m->windowTitle(), "Printer Setup");
        QStringList buttons;
        // Only the visible buttons count, as the dialog may hold others that it has hidden.
        for (QPushButton *b : m->findChildren<QPushButton *>())
            if (b->isVisible()) buttons << b->text();
        EXPECT_TRUE(buttons.contains("OK")) << buttons.join(",").toStdString();
        EXPECT_FALSE(buttons.contains("&Print")) << buttons.join(",").toStdString();
        QLabel *where = m->findChild<QLabel *>("pvn-print-destination");
        ASSERT_NE(where, nullptr);
        EXPECT_TRUE(where->text().contains(QString::fromStdString(dir.file("first.pdf"))))
            << where->text().toStdString();
        qobject_cast<QDialog *>(m)->accept();
    });
    EXPECT_FALSE(tk_print_setup_dialog(setup, size));
    // The block that the dialog has been through still needs no correction.
    EXPECT_FALSE(tk_print_setup_check(setup, size));
    EXPECT_STREQ((char *)setup + 144, dir.file("first.pdf").c_str());
    EXPECT_FALSE(tk_print_setup_dialog(setup, 10)); // a block of another size is left alone
    mem_free(setup);
}

// ---- Clipboard ----------------------------------------------------------------------

TEST_F(Port, ClipboardTakesTextAndPictures) {
    ASSERT_TRUE(tk_clipboard_available());
    ASSERT_TRUE(tk_clipboard_put_text("one\r\ntwo\r\n"));
    // The program's lines end in CR LF and the clipboard gets plain LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "one\ntwo\n");
    Record a;
    TkWindow *wa = record_window(&a, "Picture");
    // The first redraw has to pass before the drawing, or it would wipe the red away again.
    tk_process_pending();
    TkRect r{0, 0, 50, 40};
    TkBrush red{TK_PATTERN_SOLID, TK_RED};
    tk_set_brush(tk_window_canvas(wa), &red);
    tk_fill_rect(tk_window_canvas(wa), &r);
    ASSERT_TRUE(tk_clipboard_put_picture(wa, &r));
    QImage img = QGuiApplication::clipboard()->image();
    // The picture is copied in device pixels: at a ratio of 2 the 50 by 40 rectangle gives 100 by
    // 80.
    EXPECT_EQ(img.size(), QSize(50, 40) * wa->canvas.image.devicePixelRatio());
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(img.pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
}
