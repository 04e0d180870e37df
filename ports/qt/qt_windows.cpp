// qt_windows: child windows as MDI sub-windows, the event queue, the caret.
//
// Implements: windows (create, handler, place, show, front, close, title,
// client rectangle, invalidate, active window, window list), events (send,
// post, process pending, end program), caret.
//
// The port's own front-to-back list decides which child is active; Qt's
// active sub-window is made to follow it, and a click that activates another
// sub-window moves that one to the front of the list. A closed window's
// memory stays until no handler runs, so a handler may close its own window.
#include "ports/qt/qt_port.h"
#include "support/strlist.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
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

struct Depth {
    Depth() { S.depth++; }
    ~Depth() {
        S.depth--;
        if (S.depth == 0) qt_collect();
    }
};

TkWindow *front_visible(void) {
    for (TkWindow *w : S.z)
        if (w->visible && !w->dead) return w;
    return nullptr;
}

void to_front(TkWindow *w) {
    auto it = std::find(S.z.begin(), S.z.end(), w);
    if (it == S.z.end()) return;
    S.z.erase(it);
    S.z.insert(S.z.begin(), w);
}

int valid_child(TkWindow *w) {
    return w && !w->is_main && !w->dead && std::find(S.z.begin(), S.z.end(), w) != S.z.end();
}

qreal pixel_ratio(void) {
    return S.main_frame ? S.main_frame->devicePixelRatioF() : qApp->devicePixelRatio();
}

// Makes Qt's stacking and focus follow the port's list.
void sync_qt(void) {
    if (!S.mdi) return;
    S.syncing++;
    for (auto it = S.z.rbegin(); it != S.z.rend(); ++it) {
        TkWindow *w = *it;
        if (w->visible && !w->dead && w->sub) w->sub->raise();
    }
    TkWindow *front = front_visible();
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
    if (S.ended) return;
    // Not while a handler runs (a modal box's own loop): try again shortly.
    if (S.depth > 0 || qt_printing()) {
        S.scheduled = 1;
        QTimer::singleShot(20, qApp, deliver_later);
        return;
    }
    tk_process_pending();
}

} // namespace

int qt_deliver(TkWindow *w, TkEvent *e) {
    if (!w || w->dead) return 0;
    Depth d;
    e->window = w;
    if (w->is_main) return app_main_event(w, e);
    return w->handler ? w->handler(w, e) : 0;
}

void qt_update_active(void) {
    Depth d;
    for (int round = 0; round < 16; round++) {
        TkWindow *now = front_visible();
        if (now == S.active) break;
        TkWindow *old = S.active;
        S.active = now;
        if (old && !old->dead) {
            TkEvent e = tk_event(TK_EV_ACTIVATE, old);
            e.active = 0;
            qt_deliver(old, &e);
            if (old->view) old->view->update(); // the caret goes
        }
        if (now && S.active == now) {
            TkEvent e = tk_event(TK_EV_ACTIVATE, now);
            e.active = 1;
            qt_deliver(now, &e);
            if (now->view) now->view->restart_blink();
        }
    }
    sync_qt();
}

void qt_schedule(void) {
    if (S.scheduled || S.ended || !qApp) return;
    S.scheduled = 1;
    QTimer::singleShot(0, qApp, deliver_later);
}

void qt_collect(void) {
    if (S.depth > 0) return;
    for (TkWindow *w : S.graveyard) {
        for (TkControl *c : w->controls)
            delete c;
        delete w;
    }
    S.graveyard.clear();
}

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
    if (window->caret_on && blink_on && S.active == window) {
        int top = window->caret_y - window->caret_ascent;
        p.fillRect(QRect(window->caret_x, top, 2, window->caret_ascent + window->caret_descent),
                   Qt::black);
    }
}

static void mouse_event(TkWindow *w, QMouseEvent *ev, int kind) {
    if (!w || w->dead || S.ended) return;
    Depth d;
    if (S.active != w) tk_window_front(w);
    if (w->dead) return;
    TkEvent e = tk_event(kind, w);
    QPoint at = ev->position().toPoint();
    e.x = at.x(), e.y = at.y();
    e.shift = (ev->modifiers() & Qt::ShiftModifier) != 0;
    e.control = (ev->modifiers() & Qt::ControlModifier) != 0;
    qt_deliver(w, &e);
}

// The wheel over a window moves the scroll bar at the right of the pointer
// (a list's), as clicks on its arrows would: three lines a notch.
void QtView::wheelEvent(QWheelEvent *ev) {
    if (!window || window->dead || S.ended || S.depth > 0) return;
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
    Depth d;
    if (S.active != window) tk_window_front(window);
    int action = notches > 0 ? TK_SCROLL_LINE_UP : TK_SCROLL_LINE_DOWN;
    for (int i = 0; i < 3 * std::abs(notches) && !window->dead; i++) {
        TkEvent e = tk_event(TK_EV_CONTROL, window);
        e.id = bar->id, e.source = bar, e.action = action;
        qt_deliver(window, &e);
    }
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
    if (!window || window->dead || S.ended) return;
    TkEvent e = tk_event(TK_EV_CLOSE, window);
    qt_deliver(window, &e);
}

// ---- Windows ------------------------------------------------------------------------

TkWindow *tk_main_window(void) {
    return S.main_frame ? &S.main : nullptr;
}

TkWindow *tk_window_create(const char *title, TkHandler handler, void *data) {
    if (!S.mdi || S.ended) return nullptr;
    TkWindow *w = new (std::nothrow) TkWindow{};
    if (!w) return nullptr;
    w->handler = handler;
    w->data = data;
    w->title = title ? title : "";
    w->width = 320, w->height = 200;
    qt_canvas_init(&w->canvas, w);
    qt_canvas_resize(&w->canvas, w->width, w->height, pixel_ratio());
    if (w->canvas.image.isNull()) {
        delete w;
        return nullptr;
    }
    QtSubWindow *sub = new QtSubWindow(w);
    QtView *view = new QtView(w);
    view->setFixedSize(w->width, w->height);
    sub->setWidget(view);
    sub->setWindowTitle(QString::fromUtf8(w->title.c_str()));
    S.mdi->addSubWindow(sub);
    S.syncing++;
    sub->hide();
    S.syncing--;
    w->sub = sub;
    w->view = view;
    S.z.push_back(w);
    return w;
}

void tk_window_set_handler(TkWindow *w, TkHandler handler, void *data) {
    if (!w || w->dead || w->is_main) return;
    w->handler = handler;
    w->data = data;
}

void *tk_window_data(TkWindow *w) {
    return w && !w->dead ? w->data : nullptr;
}

void tk_window_set_kind(TkWindow *w, int kind) {
    if (w && !w->dead && !w->is_main) w->kind = kind;
}
int tk_window_kind(TkWindow *w) {
    return w && !w->dead ? w->kind : TK_WINDOW_PLAIN;
}

void tk_window_place(TkWindow *w, int x, int y, int width, int height) {
    if (!valid_child(w) || !w->sub || !w->view) return;
    QSize area = S.mdi->viewport()->size();
    // The frame around the client area, measured on the sub-window itself.
    w->view->setFixedSize(std::max(width, 1), std::max(height, 1));
    w->sub->adjustSize();
    int frame_w = w->sub->width() - w->view->width();
    int frame_h = w->sub->height() - w->view->height();
    width = std::clamp(width, 1, std::max(1, area.width() - frame_w));
    height = std::clamp(height, 1, std::max(1, area.height() - frame_h));
    w->view->setFixedSize(width, height);
    w->sub->adjustSize();
    x = std::max(0, std::min(x, area.width() - w->sub->width()));
    y = std::max(0, std::min(y, area.height() - w->sub->height()));
    w->sub->move(x, y);
    if (width != w->width || height != w->height) {
        w->width = width, w->height = height;
        qt_canvas_resize(&w->canvas, width, height, pixel_ratio());
    }
    if (w->visible) tk_invalidate(w, nullptr);
}

void tk_window_show(TkWindow *w, int show) {
    if (!valid_child(w) || !w->sub) return;
    Depth d;
    if (show) {
        int was = w->visible;
        w->visible = 1;
        to_front(w);
        S.syncing++;
        w->sub->show();
        S.syncing--;
        if (!was) tk_invalidate(w, nullptr);
    } else {
        w->visible = 0;
        w->caret_on = 0;
        S.syncing++;
        w->sub->hide();
        S.syncing--;
    }
    qt_update_active();
}

int tk_window_visible(TkWindow *w) {
    return w && !w->dead && (w->is_main || w->visible);
}

void tk_window_front(TkWindow *w) {
    if (!valid_child(w) || !w->visible) return;
    Depth d;
    to_front(w);
    qt_update_active();
}

void tk_window_close(TkWindow *w) {
    if (!valid_child(w)) return;
    Depth d;
    TkEvent e = tk_event(TK_EV_DESTROYED, w);
    qt_deliver(w, &e);
    w->dead = 1;
    S.z.erase(std::find(S.z.begin(), S.z.end(), w));
    S.queue.erase(std::remove_if(S.queue.begin(), S.queue.end(),
                                 [w](const QtQueued &q) { return q.window == w; }),
                  S.queue.end());
    qt_controls_drop(w);
    if (w->view) {
        // The view goes later, with its frame; its caret timer must not reach
        // the window, which is freed first.
        w->view->blink->stop();
        w->view->window = nullptr;
    }
    if (w->sub) {
        S.syncing++;
        w->sub->hide();
        S.mdi->removeSubWindow(w->sub);
        w->sub->deleteLater();
        S.syncing--;
    }
    S.graveyard.push_back(w);
    if (S.active == w) S.active = nullptr;
    qt_update_active();
}

void tk_window_set_title(TkWindow *w, const char *title) {
    if (!w || w->dead) return;
    w->title = title ? title : "";
    if (w->is_main) {
        if (S.main_frame) S.main_frame->setWindowTitle(QString::fromUtf8(w->title.c_str()));
    } else if (w->sub) {
        w->sub->setWindowTitle(QString::fromUtf8(w->title.c_str()));
    }
}

int tk_window_title(TkWindow *w, char *buf, int size) {
    if (!buf || size <= 0) return 0;
    std::string t = w && !w->dead ? w->title : std::string();
    int n = (int)std::min(t.size(), (size_t)size - 1);
    memcpy(buf, t.data(), n);
    buf[n] = 0;
    return n;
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

void tk_invalidate(TkWindow *w, const TkRect *r) {
    if (!w || w->dead || w->is_main) return;
    TkRect all{0, 0, w->width, w->height};
    TkRect a = r ? *r : all;
    for (QtQueued &q : S.queue)
        if (q.window == w && q.event.kind == TK_EV_REDRAW) {
            TkRect &b = q.event.rect;
            b = TkRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom)};
            return;
        }
    TkEvent e = tk_event(TK_EV_REDRAW, w);
    e.rect = a;
    S.queue.push_back(QtQueued{w, e});
    qt_schedule();
}

TkWindow *tk_active_window(void) {
    return S.active && !S.active->dead ? S.active : nullptr;
}

StrList *tk_window_list(void) {
    StrList *l = sl_create();
    if (!l) return nullptr;
    for (TkWindow *w : S.z) {
        if (!w->visible || w->dead) continue;
        if (!sl_append(l, w->title.c_str(), (intptr_t)w)) {
            sl_free(l);
            return nullptr;
        }
    }
    return l;
}

// ---- Events -------------------------------------------------------------------------

int tk_send_event(TkWindow *w, TkEvent *e) {
    if (!e) return 0;
    return qt_deliver(w, e);
}

void tk_post_event(TkWindow *w, const TkEvent *e) {
    if (!w || w->dead || !e) return;
    S.queue.push_back(QtQueued{w, *e});
    qt_schedule();
}

void tk_process_pending(void) {
    Depth d;
    // A handler that keeps asking for redraws of itself cannot hang the program.
    for (int n = 0; n < 100000 && !S.queue.empty(); n++) {
        QtQueued q = S.queue.front();
        S.queue.pop_front();
        TkWindow *w = q.window;
        if (w->dead) continue;
        if (q.event.kind == TK_EV_REDRAW) {
            if (!w->visible) continue;
            TkCanvas *c = &w->canvas;
            QtCanvasState keep = c->st;
            c->st.clip_on = 0;
            c->st.back = TK_WINDOW_BACK;
            tk_erase_rect(c, &q.event.rect);
            c->st = keep;
        }
        qt_deliver(w, &q.event);
    }
}

void tk_end_program(void) {
    S.ended = 1;
    QCoreApplication::exit(0);
}

int qt_program_ended(void) {
    return S.ended;
}

// ---- Caret --------------------------------------------------------------------------

void tk_caret_set(TkWindow *w, int x, int y) {
    if (!w || w->dead || w->is_main) return;
    QFontMetrics fm(w->canvas.st.qfont, &w->canvas.image);
    w->caret_x = x, w->caret_y = y;
    w->caret_ascent = fm.ascent();
    w->caret_descent = fm.descent();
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
