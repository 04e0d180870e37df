// qt_controls: push buttons, radio buttons, check boxes and scroll bars on a
// child window's canvas.
//
// Implements: controls (create, destroy, id, enable, show, move, caption,
// check state, scroll range and position).
//
// The controls are real Qt widgets placed on the item rectangles. They take
// no keyboard focus (the program moves its own focus with the keys) and never
// change their own state: a click only sends TK_EV_CONTROL, and the program
// then sets the check mark or the scroll position. A scroll bar's own move is
// undone at once and reported as the action it was.
#include "ports/qt/qt_port.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

QtState &S = qt_state();

// Check marks and radio marks as large as the form's text beside them.
class ControlStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        int v = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            if (widget) {
                int own = QFontMetrics(widget->font()).height();
                int usual = QFontMetrics(QApplication::font()).height();
                if (own > usual && usual > 0) v = v * own / usual;
            }
            break;
        default:
            break;
        }
        return v;
    }
    // The marks sit on the window's base: their outline (which styles take
    // from the window colour) is set halfway between base and text, so that
    // it shows on a dark base as on a light one.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override {
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionButton mark;
        if (const QStyleOptionButton *b = qstyleoption_cast<const QStyleOptionButton *>(option))
            mark = *b;
        else
            mark.QStyleOption::operator=(*option);
        QColor base = mark.palette.color(QPalette::Base), text = mark.palette.color(QPalette::Text);
        mark.palette.setColor(QPalette::Window, QColor((base.red() + text.red()) / 2,
                                                       (base.green() + text.green()) / 2,
                                                       (base.blue() + text.blue()) / 2));
        QProxyStyle::drawPrimitive(element, &mark, painter, widget);
        if (option->state & State_HasFocus) focus_ring(element, mark, painter);
    }

  private:
    // The keyboard focus on a mark: a ring two pixels wide on its edge, in the
    // highlight colour, or in the text colour where the highlight is too
    // close to the base to be seen (some styles only tint the outline, which
    // hardly shows on a dark palette).
    static void focus_ring(PrimitiveElement element, const QStyleOption &mark, QPainter *painter) {
        QColor base = mark.palette.color(QPalette::Base);
        QColor ring = mark.palette.color(QPalette::Highlight);
        if (std::abs(qGray(ring.rgb()) - qGray(base.rgb())) < 64)
            ring = mark.palette.color(QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(ring, 2));
        painter->setBrush(Qt::NoBrush);
        QRectF r = QRectF(mark.rect).adjusted(1, 1, -1, -1);
        if (element == PE_IndicatorRadioButton)
            painter->drawEllipse(r);
        else
            painter->drawRoundedRect(r, 1.5, 1.5);
        painter->restore();
    }
};

QRect qrect(const TkRect *r) {
    return QRect(r->left, r->top, std::max(0, r->right - r->left), std::max(0, r->bottom - r->top));
}

void report(TkControl *c, int action, int thumb) {
    TkWindow *w = c->window;
    if (!w || w->dead || wm_ended()) return;
    WmLevel level;
    if (tk_active_window() != w) tk_window_front(w);
    if (w->dead) return;
    TkEvent e = tk_event(TK_EV_CONTROL, w);
    e.id = c->id;
    e.source = c;
    e.action = action;
    e.thumb = thumb;
    tk_send_event(w, &e);
}

int live(TkControl *c) {
    return c && c->window && !c->window->dead && c->widget;
}

} // namespace

QStyle *qt_control_style(void) {
    static QPointer<ControlStyle> style;
    if (!style) {
        style = new ControlStyle;
        style->setParent(qApp);
    }
    return style;
}

// '~' (or '&') marks the mnemonic; Qt marks it with '&' and doubles a plain one.
QString qt_caption(const char *caption, char marker) {
    QString out;
    if (!caption) return out;
    QString in = QString::fromUtf8(caption);
    for (int i = 0; i < in.size(); i++) {
        QChar ch = in.at(i);
        if (ch == QLatin1Char(marker)) {
            if (i + 1 < in.size() && in.at(i + 1) == QLatin1Char(marker)) {
                out += marker == '&' ? QStringLiteral("&&") : QString(QLatin1Char(marker));
                i++;
            } else {
                out += QLatin1Char('&');
            }
        } else if (ch == QLatin1Char('&')) {
            out += QStringLiteral("&&");
        } else {
            out += ch;
        }
    }
    return out;
}

void qt_controls_drop(TkWindow *w) {
    for (TkControl *c : w->controls) {
        if (c->widget) {
            c->widget->disconnect();
            c->widget->hide();
            c->widget->deleteLater();
        }
        c->widget = nullptr;
    }
}

TkControl *tk_control_create(TkWindow *w, int kind, int id, const TkRect *r, const char *caption,
                             int visible, int enabled) {
    if (!w || w->dead || w->is_main || !w->view || !r) return nullptr;
    if (kind < TK_PUSH_BUTTON || kind > TK_SCROLL_BAR) return nullptr;
    TkControl *c = new (std::nothrow) TkControl{};
    if (!c) return nullptr;
    c->window = w;
    c->kind = kind, c->id = id, c->rect = *r;
    c->min = 0, c->max = 0, c->pos = 0;
    QWidget *widget = nullptr;
    QString text = qt_caption(caption, '~');
    switch (kind) {
    case TK_PUSH_BUTTON: {
        QPushButton *b = new QPushButton(text, w->view);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [c] { report(c, TK_SCROLL_NONE, 0); });
        widget = b;
        break;
    }
    case TK_CHECK_BOX:
    case TK_RADIO_BUTTON: {
        QAbstractButton *b;
        if (kind == TK_CHECK_BOX) {
            b = new QtCheckBox(text, w->view);
        } else {
            QtRadioButton *rb = new QtRadioButton(text, w->view);
            rb->setAutoExclusive(false);
            b = rb;
        }
        b->setCheckable(true);
        QObject::connect(b, &QAbstractButton::clicked, b, [c] { report(c, TK_SCROLL_NONE, 0); });
        widget = b;
        break;
    }
    case TK_SCROLL_BAR: {
        QScrollBar *s = new QScrollBar(Qt::Vertical, w->view);
        s->setRange(0, 0);
        QObject::connect(s, &QAbstractSlider::actionTriggered, s, [c, s](int action) {
            int tk = TK_SCROLL_NONE;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                tk = TK_SCROLL_LINE_UP;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                tk = TK_SCROLL_LINE_DOWN;
                break;
            case QAbstractSlider::SliderPageStepSub:
                tk = TK_SCROLL_PAGE_UP;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                tk = TK_SCROLL_PAGE_DOWN;
                break;
            case QAbstractSlider::SliderMove:
                // The program setting the position moves the slider too: only
                // the user's own drag or wheel is reported. Dragging scrolls the
                // view as on the desktop; the selection stays.
                if (c->setting) return;
                tk = TK_SCROLL_VIEW;
                break;
            default:
                return;
            }
            int thumb = s->sliderPosition();
            // The program moves the bar; while dragging the thumb follows the mouse.
            if (tk != TK_SCROLL_VIEW) s->setSliderPosition(c->pos);
            report(c, tk, thumb);
        });
        widget = s;
        break;
    }
    }
    // Buttons show their mnemonic but leave the keys to the program.
    if (QAbstractButton *b = qobject_cast<QAbstractButton *>(widget))
        b->setShortcut(QKeySequence());
    widget->setFocusPolicy(Qt::NoFocus);
    // One text face: the controls take the form's own font and size.
    if (kind != TK_SCROLL_BAR) {
        widget->setFont(qt_font(&w->canvas.st.font));
        widget->setStyle(qt_control_style());
    }
    widget->setGeometry(qrect(r));
    widget->setEnabled(enabled != 0);
    widget->setVisible(visible != 0);
    c->widget = widget;
    w->controls.push_back(c);
    return c;
}

void tk_control_destroy(TkControl *c) {
    if (!c || !c->window || c->window->dead) return;
    TkWindow *w = c->window;
    auto it = std::find(w->controls.begin(), w->controls.end(), c);
    if (it == w->controls.end()) return;
    w->controls.erase(it);
    if (c->widget) {
        c->widget->disconnect();
        c->widget->hide();
        c->widget->deleteLater();
    }
    if (wm_depth() == 0) {
        delete c;
    } else {
        // A click handler may destroy its own control: keep the memory until it returns.
        c->widget = nullptr;
        c->window = nullptr;
        static std::vector<TkControl *> later;
        later.push_back(c);
        QTimer::singleShot(0, qApp, [] {
            for (TkControl *d : later)
                delete d;
            later.clear();
        });
    }
}

void tk_control_enable(TkControl *c, int enable) {
    if (live(c)) c->widget->setEnabled(enable != 0);
}

void tk_control_show(TkControl *c, int show) {
    if (live(c)) c->widget->setVisible(show != 0);
}

void tk_control_set_caption(TkControl *c, const char *caption) {
    if (!live(c)) return;
    if (QAbstractButton *b = qobject_cast<QAbstractButton *>(c->widget.data())) {
        b->setText(qt_caption(caption, '~'));
        b->setShortcut(QKeySequence());
    }
}

void tk_control_move(TkControl *c, const TkRect *r) {
    if (!live(c) || !r) return;
    c->rect = *r;
    c->widget->setGeometry(qrect(r));
}

void tk_control_set_check(TkControl *c, int on) {
    if (!live(c)) return;
    c->checked = on != 0;
    if (QAbstractButton *b = qobject_cast<QAbstractButton *>(c->widget.data()))
        b->setChecked(on != 0);
}

int tk_control_check(TkControl *c) {
    return c && c->window ? c->checked : 0;
}

// The program's focus shown as Qt's own: the control gets Qt's keyboard
// focus (the key filter still takes every key for the window), and the frame
// is drawn as after a Tab. Losing it hands the focus back to the window's view.
void tk_control_focus(TkControl *c, int focused) {
    if (!live(c)) return;
    c->focused = focused != 0;
    if (focused) {
        c->widget->setFocus(Qt::TabFocusReason);
        c->widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        qt_keep_in_sight(c->window, c->widget->geometry());
    } else if (c->widget->hasFocus() && c->window->view) {
        c->window->view->setFocus(Qt::OtherFocusReason);
    }
    c->widget->update();
}

void tk_scroll_set_range(TkControl *c, int min, int max) {
    if (!live(c) || c->kind != TK_SCROLL_BAR) return;
    if (max < min) max = min;
    c->min = min, c->max = max;
    c->pos = std::clamp(c->pos, min, max);
    QScrollBar *s = static_cast<QScrollBar *>(c->widget.data());
    c->setting++;
    s->setRange(min, max);
    s->setSliderPosition(c->pos);
    c->setting--;
}

void tk_scroll_set_pos(TkControl *c, int pos) {
    if (!live(c) || c->kind != TK_SCROLL_BAR) return;
    c->pos = std::clamp(pos, c->min, c->max);
    QScrollBar *s = static_cast<QScrollBar *>(c->widget.data());
    c->setting++;
    s->setSliderPosition(c->pos);
    c->setting--;
}

void tk_scroll_set_page(TkControl *c, int page) {
    if (!live(c) || c->kind != TK_SCROLL_BAR) return;
    static_cast<QScrollBar *>(c->widget.data())->setPageStep(std::max(page, 1));
}

int tk_scroll_pos(TkControl *c) {
    return c && c->window ? c->pos : 0;
}
