// qt_windows: child windows as MDI sub-windows, and what the window model
// asks of them.
//
// Implements: windows (create, place, client rectangle, scrolling a window
// larger than the work area, resizing windows of the list and graph kinds),
// the caret, and the
// window model's operations: showing and hiding sub-windows, erasing before a
// redraw, caret blinking with activation, Qt's stacking and focus following
// the model's front-to-back list, titles, the delivery timer. A click that
// activates another sub-window brings that one to the front of the list.
#include "ports/qt/qt_port.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLayout>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <cstring>

QtState &qt_state(void) {
    static QtState s{};
    return s;
}

namespace {

QtState &S = qt_state();

qreal pixel_ratio(void) {
    return S.main_frame ? S.main_frame->devicePixelRatioF() : qApp->devicePixelRatio();
}

// Makes Qt's stacking and focus follow the model's list.
void sync_qt(void) {
    if (!S.mdi) return;
    S.syncing++;
    const std::vector<TkWindow *> &z = wm_windows();
    for (auto it = z.rbegin(); it != z.rend(); ++it) {
        TkWindow *w = *it;
        if (w->visible && w->sub) w->sub->raise();
    }
    TkWindow *front = tk_active_window();
    if (front && front->sub) {
        S.mdi->setActiveSubWindow(front->sub);
        // The control that holds the program's focus keeps Qt's, so its frame shows.
        QWidget *focus = front->view;
        for (TkControl *c : front->controls)
            if (c->focused && c->widget) focus = c->widget;
        if (focus)
            focus->setFocus(focus == front->view ? Qt::OtherFocusReason : Qt::TabFocusReason);
    }
    S.syncing--;
}

void deliver_later(void) {
    S.scheduled = 0;
    if (wm_ended()) return;
    // Not while a handler runs (a modal box's own loop): try again shortly.
    if (wm_depth() > 0 || qt_printing()) {
        S.scheduled = 1;
        QTimer::singleShot(20, qApp, deliver_later);
        return;
    }
    tk_process_pending();
}

// ---- What the window model asks of this port ------------------------------------------

WmWindow *part(TkWindow *w) {
    return w;
}

void shown(TkWindow *w, int show) {
    if (!show) w->caret_on = 0;
    if (!w->sub) return;
    S.syncing++;
    if (show)
        w->sub->show();
    else
        w->sub->hide();
    S.syncing--;
}

void erase(TkWindow *w, const TkRect *r) {
    if (w->is_main) return; // the main window has no canvas of its own
    TkCanvas *c = &w->canvas;
    QtCanvasState keep = c->st;
    c->st.clip_on = 0;
    c->st.back = TK_WINDOW_BACK;
    tk_erase_rect(c, r);
    c->st = keep;
}

void activated(TkWindow *w, int active) {
    if (!w->view) return;
    if (active)
        w->view->restart_blink();
    else
        w->view->update(); // the caret goes
}

void closed(TkWindow *w) {
    qt_controls_drop(w);
    if (w->view) {
        // The view goes later, with its frame; its caret timer must not reach
        // the window, which is freed first.
        w->view->blink->stop();
        w->view->window = nullptr;
    }
    if (!w->sub) return;
    S.syncing++;
    w->sub->hide();
    S.mdi->removeSubWindow(w->sub);
    w->sub->deleteLater();
    S.syncing--;
}

void release(TkWindow *w) {
    for (TkControl *c : w->controls)
        delete c;
    delete w;
}

void titled(TkWindow *w) {
    QString title = QString::fromUtf8(w->title.c_str());
    if (w->is_main) {
        if (S.main_frame) S.main_frame->setWindowTitle(title);
    } else if (w->sub) {
        w->sub->setWindowTitle(title);
    }
}

void queued(void) {
    if (S.scheduled || wm_ended() || !qApp) return;
    S.scheduled = 1;
    QTimer::singleShot(0, qApp, deliver_later);
}

void ended(void) {
    QCoreApplication::exit(0);
}

} // namespace

const WmPortOps qt_window_ops = {part,    shown,  erase,  activated, sync_qt, closed,
                                 release, titled, queued, ended,     nullptr};

// ---- The view and the frame of a child window ---------------------------------------

QtView::QtView(TkWindow *w) : window(w), blink_on(1) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    blink = new QTimer(this);
    int flash = QApplication::cursorFlashTime();
    blink->setInterval(flash > 0 ? flash / 2 : 500);
    connect(blink, &QTimer::timeout, this, [this] {
        blink_on = !blink_on;
        if (window && !window->dead)
            update(QRect(window->caret_x - 1, window->caret_y - window->caret_ascent - 1, 4,
                         window->caret_ascent + window->caret_descent + 2));
    });
}

void QtView::inputMethodEvent(QInputMethodEvent *e) {
    if (!e->commitString().isEmpty()) qt_type_text(e->commitString());
    e->accept();
}

QVariant QtView::inputMethodQuery(Qt::InputMethodQuery q) const {
    if (q == Qt::ImEnabled) return true;
    if (q == Qt::ImCursorRectangle && window)
        return QRect(window->caret_x, window->caret_y - window->caret_ascent, 1,
                     window->caret_ascent + window->caret_descent);
    return QWidget::inputMethodQuery(q);
}

void QtView::restart_blink() {
    blink_on = 1;
    if (window && window->caret_on && QApplication::cursorFlashTime() > 0)
        blink->start();
    else
        blink->stop();
    update();
}

void QtView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (!window || window->dead) return;
    p.drawImage(QPointF(0, 0), window->canvas.image);
    if (window->caret_on && blink_on && tk_active_window() == window) {
        int top = window->caret_y - window->caret_ascent;
        p.fillRect(QRect(window->caret_x, top, 2, window->caret_ascent + window->caret_descent),
                   palette().color(QPalette::Text));
    }
}

static void mouse_event(TkWindow *w, QMouseEvent *ev, int kind) {
    if (!w || w->dead || wm_ended()) return;
    WmLevel level;
    if (tk_active_window() != w) tk_window_front(w);
    if (w->dead) return;
    TkEvent e = tk_event(kind, w);
    QPoint at = ev->position().toPoint();
    e.x = at.x(), e.y = at.y();
    e.shift = (ev->modifiers() & Qt::ShiftModifier) != 0;
    e.control = (ev->modifiers() & Qt::ControlModifier) != 0;
    tk_send_event(w, &e);
}

// The wheel over a window scrolls the view of the list whose bar is at the
// right of the pointer, three lines a notch; the selection stays.
void QtView::wheelEvent(QWheelEvent *ev) {
    if (!window || window->dead || wm_ended() || wm_depth() > 0) return;
    QPoint at = ev->position().toPoint();
    TkControl *bar = nullptr;
    for (TkControl *c : window->controls)
        if (c->kind == TK_SCROLL_BAR && c->widget && c->widget->isVisible() &&
            c->widget->isEnabled() && at.y() >= c->rect.top && at.y() < c->rect.bottom &&
            at.x() < c->rect.right && (!bar || c->rect.left < bar->rect.left))
            bar = c;
    int notches = ev->angleDelta().y() / 120;
    if (!bar || notches == 0) return;
    ev->accept();
    WmLevel level;
    if (tk_active_window() != window) tk_window_front(window);
    TkEvent e = tk_event(TK_EV_CONTROL, window);
    e.id = bar->id, e.source = bar, e.action = TK_SCROLL_VIEW;
    e.thumb = std::clamp(bar->pos - 3 * notches, bar->min, bar->max);
    tk_send_event(window, &e);
}

void QtView::changeEvent(QEvent *ev) {
    QWidget::changeEvent(ev);
    if (ev->type() == QEvent::PaletteChange && window && !window->dead && !wm_ended())
        tk_invalidate(window, nullptr);
}

void QtView::mousePressEvent(QMouseEvent *ev) {
    if (ev->button() == Qt::LeftButton) mouse_event(window, ev, TK_EV_MOUSE_DOWN);
}

void QtView::mouseDoubleClickEvent(QMouseEvent *ev) {
    if (ev->button() == Qt::LeftButton) mouse_event(window, ev, TK_EV_DOUBLE_CLICK);
}

QtSubWindow::QtSubWindow(TkWindow *w) : window(w) {
    setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setOption(QMdiSubWindow::RubberBandMove, false);
}

void QtSubWindow::closeEvent(QCloseEvent *ev) {
    // The program decides: the close box only asks.
    ev->ignore();
    if (!window || window->dead || wm_ended()) return;
    TkEvent e = tk_event(TK_EV_CLOSE, window);
    tk_send_event(window, &e);
}

// ---- Windows ------------------------------------------------------------------------

namespace {

// The scroll area between a sub-window's frame and its view: a resized frame
// resizes a list or graph window's client area.
class QtScroll : public QScrollArea {
  public:
    explicit QtScroll(TkWindow *w) : window(w) {
        setFrameShape(QFrame::NoFrame);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFocusPolicy(Qt::NoFocus);
        setBackgroundRole(QPalette::Base);
    }
    TkWindow *window;

  protected:
    void resizeEvent(QResizeEvent *e) override {
        QScrollArea::resizeEvent(e);
        if (window && !window->dead) qt_window_fit(window);
    }
};

int placing; // tk_window_place is measuring and sizing a frame

bool resizable(TkWindow *w) {
    int kind = tk_window_kind(w);
    return kind == TK_WINDOW_LIST || kind == TK_WINDOW_GRAPH;
}

// The client size a resizable window's frame now holds room for. A list
// window keeps its width and grows only in height; a graph takes any size
// down to a third of the one it was placed at.
QSize fitted_size(TkWindow *w) {
    QSize room = w->scroll->maximumViewportSize();
    if (tk_window_kind(w) == TK_WINDOW_LIST) {
        int height = room.height();
        if (w->placed_width > room.width())
            height -= w->scroll->horizontalScrollBar()->sizeHint().height();
        return QSize(w->placed_width, std::max(w->placed_height, height));
    }
    return QSize(std::max(w->placed_width / 3, room.width()),
                 std::max(w->placed_height / 3, room.height()));
}

// Gives the window a new client size: the view, the canvas, the width and height.
void set_client_size(TkWindow *w, int width, int height) {
    w->view->setFixedSize(width, height);
    if (width == w->width && height == w->height) return;
    w->width = width, w->height = height;
    qt_canvas_resize(&w->canvas, width, height, pixel_ratio());
}

} // namespace

void qt_window_fit(TkWindow *w) {
    if (!w || w->dead || !w->scroll || !w->view || !resizable(w) || w->placed_width <= 0 || placing)
        return;
    QSize size = fitted_size(w);
    if (size == QSize(w->width, w->height)) return;
    set_client_size(w, size.width(), size.height());
    // The window hears of it once control is back in the event loop, never
    // inside a handler that is placing it.
    TkEvent e = tk_event(TK_EV_RESIZE, w);
    tk_post_event(w, &e);
    tk_invalidate(w, nullptr);
}

TkWindow *tk_window_create(const char *title, TkHandler handler, void *data) {
    if (!S.mdi || wm_ended()) return nullptr;
    TkWindow *w = new (std::nothrow) TkWindow{};
    if (!w) return nullptr;
    w->width = 320, w->height = 200;
    qt_canvas_init(&w->canvas, w);
    qt_canvas_resize(&w->canvas, w->width, w->height, pixel_ratio());
    if (w->canvas.image.isNull()) {
        delete w;
        return nullptr;
    }
    QtSubWindow *sub = new QtSubWindow(w);
    QtScroll *scroll = new QtScroll(w);
    QtView *view = new QtView(w);
    view->setFixedSize(w->width, w->height);
    scroll->setWidget(view);
    sub->setWidget(scroll);
    sub->setWindowTitle(QString::fromUtf8(title ? title : ""));
    S.mdi->addSubWindow(sub);
    S.syncing++;
    sub->hide();
    S.syncing--;
    w->sub = sub;
    w->scroll = scroll;
    w->view = view;
    wm_add(w, title, handler, data);
    return w;
}

void tk_window_place(TkWindow *w, int x, int y, int width, int height) {
    if (!wm_valid_child(w) || !w->sub || !w->view || !w->scroll) return;
    QSize area = S.mdi->viewport()->size();
    width = std::max(width, 1), height = std::max(height, 1);
    w->placed_width = width, w->placed_height = height;
    set_client_size(w, width, height);
    // The frame around the client area, measured on the sub-window itself at
    // a size above the least its title bar needs.
    w->sub->setMinimumSize(0, 0);
    w->sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    placing++;
    w->sub->resize(std::max(width, 400) + 100, std::max(height, 300) + 100);
    if (QLayout *layout = w->sub->layout()) layout->activate();
    int frame_w = w->sub->width() - w->scroll->width();
    int frame_h = w->sub->height() - w->scroll->height();
    // What does not fit the work area scrolls inside the frame.
    QSize outer(std::min(width + frame_w, std::max(area.width(), 1)),
                std::min(height + frame_h, std::max(area.height(), 1)));
    Qt::WindowFlags flags = w->sub->windowFlags();
    if (resizable(w)) {
        if (!(flags & Qt::WindowMaximizeButtonHint)) {
            // New flags hide the frame: a shown one comes back.
            S.syncing++;
            w->sub->setWindowFlags(flags | Qt::WindowMaximizeButtonHint);
            if (w->visible) w->sub->show();
            S.syncing--;
        }
        w->sub->setMinimumSize(std::min(outer.width(), frame_w + width / 3),
                               std::min(outer.height(), frame_h + height / 3));
        w->sub->resize(outer);
    } else {
        w->sub->setFixedSize(outer);
    }
    if (QLayout *layout = w->sub->layout()) {
        // A hidden frame lays itself out only when asked again.
        layout->invalidate();
        layout->activate();
    }
    placing--;
    x = std::max(0, std::min(x, area.width() - outer.width()));
    y = std::max(0, std::min(y, area.height() - outer.height()));
    w->sub->move(x, y);
    qt_window_fit(w);
    if (w->visible) tk_invalidate(w, nullptr);
}

void tk_window_client_rect(TkWindow *w, TkRect *r) {
    if (!r) return;
    if (!w) w = &S.main;
    if (w->is_main) {
        QSize s = S.mdi ? S.mdi->viewport()->size() : QSize(0, 0);
        *r = TkRect{0, 0, s.width(), s.height()};
        return;
    }
    *r = TkRect{0, 0, w->dead ? 0 : w->width, w->dead ? 0 : w->height};
}

// ---- Caret --------------------------------------------------------------------------

int tk_desktop_selection(void) {
    return 1;
}

void qt_keep_in_sight(TkWindow *w, const QRect &r) {
    if (!w || w->dead || !w->scroll || !w->view) return;
    // Some room around it, so its frame and a little of what lies next to it show too.
    int room = QFontMetrics(w->canvas.st.qfont).height() / 2;
    w->scroll->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + room,
                             r.height() / 2 + room);
}

// The caret (shown or not) marks where the focus is: the focused field, the
// note's line, the list's cursor row.
void tk_caret_set(TkWindow *w, int x, int y) {
    if (!w || w->dead || w->is_main) return;
    QFontMetrics fm(w->canvas.st.qfont, &w->canvas.image);
    w->caret_x = x, w->caret_y = y;
    w->caret_ascent = fm.ascent();
    w->caret_descent = fm.descent();
    qt_keep_in_sight(w, QRect(x, y - w->caret_ascent, 1, w->caret_ascent + w->caret_descent));
    if (w->view) w->view->restart_blink();
}

void tk_caret_show(TkWindow *w, int show) {
    if (!w || w->dead || w->is_main) return;
    w->caret_on = show != 0;
    if (w->view) w->view->restart_blink();
}

TkCanvas *tk_window_canvas(TkWindow *w) {
    return w ? &w->canvas : nullptr;
}
