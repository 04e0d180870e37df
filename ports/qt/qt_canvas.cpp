// qt_canvas: drawing on a window's backing image or a printed page.
//
// Implements: drawing (pen, brush, colours, opaque text, state stack, fonts
// and metrics, text at a baseline, lines, rectangles, ellipses, polygons,
// clipping, scrolling), device metrics.
//
// A window canvas paints into its backing image with a short-lived QPainter
// per operation and asks the view to show it; a print canvas uses the job's
// painter. Every operation applies the canvas state afresh, so state set
// between operations (or restored from the stack) always holds. Rectangles
// exclude their right and bottom edges, as the program expects.
#include "ports/qt/qt_port.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QPaintDevice *device_of(TkCanvas *c) {
    if (c->printer) return c->printer;
    return &c->image;
}

Qt::BrushStyle brush_style(int pattern) {
    switch (pattern) {
    case TK_PATTERN_SOLID:
        return Qt::SolidPattern;
    case TK_PATTERN_HORIZONTAL:
        return Qt::HorPattern;
    case TK_PATTERN_VERTICAL:
        return Qt::VerPattern;
    case TK_PATTERN_FDIAGONAL:
        return Qt::FDiagPattern;
    case TK_PATTERN_BDIAGONAL:
        return Qt::BDiagPattern;
    case TK_PATTERN_CROSS:
        return Qt::CrossPattern;
    case TK_PATTERN_DIAGCROSS:
        return Qt::DiagCrossPattern;
    default:
        return Qt::NoBrush;
    }
}

QPen make_pen(TkCanvas *c) {
    const TkPen &p = c->st.pen;
    if (p.pattern == TK_PATTERN_HOLLOW) return QPen(Qt::NoPen);
    QPen pen(qt_colour(c, p.colour, QT_INK_LINE));
    pen.setWidth(std::max(1, p.width));
    switch (p.style) {
    case TK_LINE_DOT:
        pen.setStyle(Qt::DotLine);
        break;
    case TK_LINE_DASH:
        pen.setStyle(Qt::DashLine);
        break;
    case TK_LINE_DASH_DOT:
        pen.setStyle(Qt::DashDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
    }
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QBrush make_brush(TkCanvas *c) {
    return QBrush(qt_colour(c, c->st.brush.colour, QT_INK_FILL), brush_style(c->st.brush.pattern));
}

QRect qrect(const TkRect *r) {
    return QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
}

// A painter set up with the canvas state for one operation.
class Paint {
  public:
    explicit Paint(TkCanvas *c) : canvas(c) {
        if (c->painter) {
            p = c->painter;
        } else {
            if (c->image.isNull()) return;
            own.begin(&c->image);
            p = &own;
        }
        p->setRenderHint(QPainter::Antialiasing, false);
        p->setRenderHint(QPainter::TextAntialiasing, true);
        p->setPen(make_pen(c));
        p->setBrush(make_brush(c));
        p->setFont(c->st.qfont);
        p->setBackgroundMode(Qt::TransparentMode);
        if (c->st.clip_on)
            p->setClipRect(qrect(&c->st.clip));
        else
            p->setClipping(false);
    }
    ~Paint() {
        if (own.isActive()) own.end();
        if (canvas->window && canvas->window->view) canvas->window->view->update();
    }
    QPainter *operator->() { return p; }
    bool ok() const { return p != nullptr; }

  private:
    TkCanvas *canvas;
    QPainter own;
    QPainter *p = nullptr;
};

QString text_of(const char *text, int length) {
    if (!text) return QString();
    int n = length < 0 ? (int)strlen(text) : length;
    return QString::fromUtf8(text, n);
}

} // namespace

QColor qt_colour(const TkCanvas *c, TkColour colour, QtInk ink) {
    if (c->printer) {
        // A printed page shows every colour but white as black.
        if (colour != TK_WHITE) colour = TK_BLACK;
    } else {
        // Black and white on a window: text and lines in the text colour on
        // the base; text on a black back is the selection, white text is
        // the selected text. Blue (the values one can type) is the link colour.
        QPalette pal = QGuiApplication::palette();
        switch (colour) {
        case TK_BLACK:
            return pal.color(ink == QT_INK_BACK ? QPalette::Highlight : QPalette::Text);
        case TK_WHITE:
            return pal.color(ink == QT_INK_TEXT ? QPalette::HighlightedText : QPalette::Base);
        case TK_BLUE:
            return pal.color(QPalette::Link);
        default:
            break;
        }
    }
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

QFont qt_font(const TkFont *f) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(std::clamp(f->points, 1, 200));
    font.setBold((f->style & TK_FONT_BOLD) != 0);
    return font;
}

void qt_canvas_init(TkCanvas *c, TkWindow *w) {
    c->window = w;
    c->painter = nullptr;
    c->printer = nullptr;
    c->depth = 0;
    c->pos = TkPoint{0, 0};
    c->st.pen = TkPen{1, TK_PATTERN_SOLID, TK_LINE_SOLID, TK_BLACK};
    c->st.brush = TkBrush{TK_PATTERN_SOLID, TK_WHITE};
    c->st.text = TK_WINDOW_TEXT;
    c->st.back = TK_WINDOW_BACK;
    c->st.opaque = 0;
    c->st.font = TkFont{0, 10};
    c->st.qfont = qt_font(&c->st.font);
    c->st.clip_on = 0;
    c->st.clip = TkRect{0, 0, 0, 0};
}

// Gives a window canvas a new size, keeping what it showed; new parts are
// the window's background.
void qt_canvas_resize(TkCanvas *c, int width, int height, qreal dpr) {
    width = std::max(width, 1), height = std::max(height, 1);
    if (dpr <= 0) dpr = 1;
    QImage img(QSize((int)(width * dpr + 0.5), (int)(height * dpr + 0.5)), QImage::Format_RGB32);
    if (img.isNull()) return; // memory short: keep the old image
    img.setDevicePixelRatio(dpr);
    // Fonts measure on the image as on the screen.
    QScreen *screen = QGuiApplication::primaryScreen();
    qreal dpi = screen ? screen->logicalDotsPerInch() : 96;
    img.setDotsPerMeterX((int)(dpi / 0.0254 + 0.5));
    img.setDotsPerMeterY((int)(dpi / 0.0254 + 0.5));
    img.fill(qt_colour(c, TK_WINDOW_BACK, QT_INK_BACK));
    if (!c->image.isNull()) {
        QPainter p(&img);
        p.drawImage(QPointF(0, 0), c->image);
    }
    c->image = img;
}

// ---- Device metrics ----------------------------------------------------------------

void tk_screen_metrics(TkDeviceMetrics *m) {
    QScreen *s = QGuiApplication::primaryScreen();
    if (!s) {
        *m = TkDeviceMetrics{800, 600, 96, 96};
        return;
    }
    QSize size = s->size();
    *m = TkDeviceMetrics{size.width(), size.height(), (int)(s->logicalDotsPerInchX() + 0.5),
                         (int)(s->logicalDotsPerInchY() + 0.5)};
}

void tk_canvas_metrics(TkCanvas *c, TkDeviceMetrics *m) {
    if (!c) {
        tk_screen_metrics(m);
        return;
    }
    if (c->printer) {
        QRect page = c->printer->pageLayout().paintRectPixels(c->printer->resolution());
        *m = TkDeviceMetrics{page.width(), page.height(), c->printer->resolution(),
                             c->printer->resolution()};
        return;
    }
    int w = c->window ? c->window->width : c->image.width();
    int h = c->window ? c->window->height : c->image.height();
    *m = TkDeviceMetrics{w, h, c->image.logicalDpiX(), c->image.logicalDpiY()};
}

// ---- State -------------------------------------------------------------------------

void tk_set_pen(TkCanvas *c, const TkPen *pen) {
    if (c && pen) c->st.pen = *pen;
}
void tk_get_pen(TkCanvas *c, TkPen *pen) {
    if (c && pen) *pen = c->st.pen;
}
void tk_set_brush(TkCanvas *c, const TkBrush *brush) {
    if (c && brush) c->st.brush = *brush;
}
void tk_get_brush(TkCanvas *c, TkBrush *brush) {
    if (c && brush) *brush = c->st.brush;
}
void tk_set_text_colour(TkCanvas *c, TkColour colour) {
    if (c) c->st.text = colour;
}
void tk_set_back_colour(TkCanvas *c, TkColour colour) {
    if (c) c->st.back = colour;
}
void tk_set_text_opaque(TkCanvas *c, int opaque) {
    if (c) c->st.opaque = opaque != 0;
}

void tk_save_state(TkCanvas *c) {
    if (!c) return;
    // Beyond the stack's depth a save is counted but keeps nothing, so the
    // matching restores stay paired.
    if (c->depth < 8) c->stack[c->depth] = c->st;
    c->depth++;
}

void tk_restore_state(TkCanvas *c) {
    if (!c || c->depth == 0) return;
    c->depth--;
    if (c->depth < 8) c->st = c->stack[c->depth];
}

// Every character of the font takes a whole number of pixels on the device, so
// text of n characters is exactly n widths of "0" and lines up with columns.
static QFont fit_pitch(QFont font, QPaintDevice *device) {
    QFontMetricsF fm(font, device);
    qreal advance = fm.horizontalAdvance(QLatin1Char('0'));
    qreal whole = std::max<qreal>(1, std::round(advance));
    if (whole != advance) font.setLetterSpacing(QFont::AbsoluteSpacing, whole - advance);
    return font;
}

int tk_select_font(TkCanvas *c, const TkFont *font) {
    if (!c || !font || font->points <= 0) return 0;
    c->st.font = *font;
    c->st.qfont = fit_pitch(qt_font(font), device_of(c));
    return 1;
}

void tk_font_metrics(TkCanvas *c, TkFontMetrics *m) {
    if (!c || !m) return;
    QFontMetrics fm(c->st.qfont, device_of(c));
    m->ascent = fm.ascent();
    m->descent = fm.descent();
    m->leading = std::max(0, fm.leading());
    m->zero_width = fm.horizontalAdvance(QLatin1Char('0'));
}

int tk_text_width(TkCanvas *c, const char *text, int length) {
    if (!c || !text) return 0;
    QFontMetrics fm(c->st.qfont, device_of(c));
    return fm.horizontalAdvance(text_of(text, length));
}

// ---- Drawing -----------------------------------------------------------------------

void tk_draw_text(TkCanvas *c, int x, int y, const char *text, int length) {
    if (!c || !text) return;
    QString s = text_of(text, length);
    Paint p(c);
    if (!p.ok()) return;
    QFontMetrics fm(c->st.qfont, device_of(c));
    if (c->st.opaque) {
        int w = fm.horizontalAdvance(s);
        // The cell of the text only: a pixel more would land below a
        // field's rectangle, where erasing the field never reaches.
        p->fillRect(QRect(x, y - fm.ascent(), w, fm.ascent() + fm.descent()),
                    qt_colour(c, c->st.back, QT_INK_BACK));
    }
    p->setPen(qt_colour(c, c->st.text, QT_INK_TEXT));
    p->drawText(QPoint(x, y), s);
}

void tk_move_to(TkCanvas *c, int x, int y) {
    if (c) c->pos = TkPoint{x, y};
}

void tk_line_to(TkCanvas *c, int x, int y) {
    if (!c) return;
    {
        Paint p(c);
        if (p.ok()) p->drawLine(QPoint(c->pos.x, c->pos.y), QPoint(x, y));
    }
    c->pos = TkPoint{x, y};
}

void tk_frame_rect(TkCanvas *c, const TkRect *r) {
    if (!c || !r || r->right <= r->left || r->bottom <= r->top) return;
    Paint p(c);
    if (!p.ok()) return;
    p->setBrush(Qt::NoBrush);
    int w = std::max(1, c->st.pen.width);
    if (w == 1) {
        p->drawRect(QRect(r->left, r->top, r->right - r->left - 1, r->bottom - r->top - 1));
    } else {
        // A wide pen stays inside the rectangle.
        QPen pen = make_pen(c);
        pen.setJoinStyle(Qt::MiterJoin);
        p->setPen(pen);
        qreal h = w / 2.0;
        p->drawRect(
            QRectF(r->left + h, r->top + h, r->right - r->left - w, r->bottom - r->top - w));
    }
}

void tk_fill_rect(TkCanvas *c, const TkRect *r) {
    if (!c || !r || c->st.brush.pattern == TK_PATTERN_HOLLOW) return;
    Paint p(c);
    if (p.ok()) p->fillRect(qrect(r), make_brush(c));
}

void tk_erase_rect(TkCanvas *c, const TkRect *r) {
    if (!c || !r) return;
    Paint p(c);
    if (p.ok()) p->fillRect(qrect(r), qt_colour(c, c->st.back, QT_INK_BACK));
}

void tk_draw_ellipse(TkCanvas *c, const TkRect *r) {
    if (!c || !r || r->right <= r->left || r->bottom <= r->top) return;
    Paint p(c);
    if (!p.ok()) return;
    p->setRenderHint(QPainter::Antialiasing, true);
    p->drawEllipse(QRect(r->left, r->top, r->right - r->left - 1, r->bottom - r->top - 1));
}

void tk_draw_polygon(TkCanvas *c, const TkPoint *points, int count) {
    if (!c || !points || count < 2) return;
    QPolygon poly;
    for (int i = 0; i < count; i++)
        poly << QPoint(points[i].x, points[i].y);
    Paint p(c);
    if (p.ok()) p->drawPolygon(poly);
}

void tk_set_clip(TkCanvas *c, const TkRect *r) {
    if (!c) return;
    if (r) {
        c->st.clip_on = 1;
        c->st.clip = *r;
    } else {
        c->st.clip_on = 0;
    }
}

void tk_scroll_rect(TkCanvas *c, const TkRect *r, int dx, int dy) {
    if (!c || !r || c->printer || c->image.isNull()) return;
    QRect area = qrect(r);
    if (area.isEmpty()) return;
    qreal dpr = c->image.devicePixelRatio();
    QRect pixels((int)(area.x() * dpr), (int)(area.y() * dpr), (int)(area.width() * dpr),
                 (int)(area.height() * dpr));
    QImage moved = c->image.copy(pixels);
    moved.setDevicePixelRatio(dpr);
    {
        QPainter p(&c->image);
        p.setClipRect(area);
        p.fillRect(area, qt_colour(c, c->st.back, QT_INK_BACK));
        p.drawImage(QPointF(area.x() + dx, area.y() + dy), moved);
    }
    if (c->window && c->window->view) c->window->view->update();
}
