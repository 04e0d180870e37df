// qt_app: the process entry, the main window, its menu bar and accelerators,
// and the keyboard.
//
// Implements: process entry, main window, menus (enable, enabled, current),
// accelerators, key events, quit query, wait cursor, beep, directories and
// environment.
//
// Keys are taken by an application-wide filter while the main window has the
// keyboard and no modal box is up: an accelerator runs its command, every
// other key goes to the active child window as a toolkit key code, a typed
// character with its code point. Alt with a letter that is no accelerator is
// left to the menu bar when a menu title has that letter, so the menu titles'
// mnemonics work; other Alt+letters go to the window (a button's marked
// letter). The filter also claims the keys Qt's MDI area would use itself
// (Ctrl+F4, Ctrl+F6, Ctrl+Tab), so they reach the program. Menu items show
// their keys; the Window menu also tiles, cascades and lists the windows.
#include "ports/qt/qt_port.h"

#include "support/findfile.h"
#include "support/strlist.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

QtState &S = qt_state();

enum { MENU_MAX = 64, ACCEL_MAX = 64 };

int menu_command_of(QAction *a) {
    return a ? a->data().toInt() : 0;
}

// The name of an accelerator's key as menus show it ("Alt+O", "F3").
QString accel_name(const AccelEntry &a) {
    QString s;
    if (a.control) s += "Ctrl+";
    if (a.alt) s += "Alt+";
    if (a.shift) s += "Shift+";
    if (a.key >= TK_KEY_F(2) && a.key <= TK_KEY_F(12))
        s += QString("F%1").arg(a.key - 320);
    else if (a.key == TK_KEY_HELP)
        s += "F1";
    else
        s += QChar(a.key).toUpper();
    return s;
}

// The key shown beside a command in the menus, empty when it has none.
QString accel_of(int command) {
    for (const AccelEntry &a : S.accel)
        if (a.command == command) return accel_name(a);
    return QString();
}

int menu_index(int command) {
    for (size_t i = 0; i < S.actions.size(); i++)
        if (menu_command_of(S.actions[i]) == command) return (int)i;
    return -1;
}

// The letters of the menu titles ("&File" gives f), lower case.
std::string menu_letters;

class KeyFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *obj, QEvent *ev) override {
        QEvent::Type t = ev->type();
        if (t != QEvent::KeyPress && t != QEvent::ShortcutOverride) return false;
        if (!S.main_frame || wm_ended()) return false;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
        QWidget *target = qobject_cast<QWidget *>(obj);
        if (!target || target->window() != S.main_frame) return false;
        QKeyEvent *k = static_cast<QKeyEvent *>(ev);
        int shift, control, alt;
        uint32_t ch;
        int key = qt_map_key(k->key(), k->modifiers(), k->text(), &shift, &control, &alt, &ch);
        if (!key) return false;
        int command = accel_lookup(S.accel.data(), (int)S.accel.size(), key, shift, control, alt);
        // Alt with a key that is no accelerator belongs to the menu bar when
        // a menu title has that letter.
        if (!command && alt && (key > 127 || menu_letters.find((char)key) != std::string::npos))
            return false;
        if (t == QEvent::ShortcutOverride) {
            ev->accept();
            return true;
        }
        if (command) {
            // Like a menu choice, an accelerator of a disabled item does nothing.
            int i = menu_index(command);
            if (i < 0 || S.actions[i]->isEnabled()) qt_run_command(command);
            return true;
        }
        TkWindow *w = tk_active_window();
        if (w) {
            TkEvent e = tk_event(TK_EV_KEY, w);
            e.key = key, e.shift = shift, e.control = control, e.alt = alt, e.ch = ch;
            tk_send_event(w, &e);
        }
        return true;
    }
};

KeyFilter *key_filter;

enum { COMMAND_SWITCH_WINDOW = 1281, WINDOW_ITEMS_MAX = 9 };

// Runs a command of the port's own Window items, as a menu choice would.
void window_item(QMenu *menu, const QString &text, int command) {
    QAction *act = menu->addAction(text);
    QObject::connect(act, &QAction::triggered, act, [command] {
        if (!wm_ended() && wm_depth() == 0) qt_run_command(command);
    });
}

// The Window menu of a desktop program: after the program's own items come
// Tile and Cascade, the keys that close and cycle windows, and the open
// windows, front first; choosing one brings it to the front.
void add_window_items(QMenu *menu) {
    menu->addSeparator();
    QAction *tile = menu->addAction("&Tile");
    QObject::connect(tile, &QAction::triggered, tile, [] {
        if (S.mdi && !wm_ended()) S.mdi->tileSubWindows();
    });
    QAction *cascade = menu->addAction("&Cascade");
    QObject::connect(cascade, &QAction::triggered, cascade, [] {
        if (S.mdi && !wm_ended()) S.mdi->cascadeSubWindows();
    });
    window_item(menu, "Close &Window\t" + accel_of(TK_CMD_CLOSE_WINDOW), TK_CMD_CLOSE_WINDOW);
    window_item(menu, "Ne&xt Window\t" + accel_of(TK_CMD_NEXT_WINDOW), TK_CMD_NEXT_WINDOW);
    QAction *list_start = menu->addSeparator();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, list_start, tile, cascade] {
        // The list is made afresh each time the menu opens.
        QList<QAction *> all = menu->actions();
        for (qsizetype i = all.indexOf(list_start) + 1; i < all.size(); i++) {
            menu->removeAction(all[i]);
            all[i]->deleteLater();
        }
        StrList *list = tk_window_list();
        int n = sl_count(list);
        list_start->setVisible(n > 0);
        tile->setEnabled(n > 0);
        cascade->setEnabled(n > 0);
        for (int i = 0; i < n && i < WINDOW_ITEMS_MAX; i++) {
            StrEntry *e = sl_at(list, i);
            QString title = QString::fromUtf8(sl_text(e));
            title.replace('&', "&&");
            QAction *act = menu->addAction(QString("&%1 %2").arg(i + 1).arg(title));
            TkWindow *w = reinterpret_cast<TkWindow *>(sl_data(e));
            act->setCheckable(true);
            act->setChecked(w == tk_active_window());
            QObject::connect(act, &QAction::triggered, act, [w] {
                if (wm_ended() || wm_depth() > 0) return;
                // The window may have closed while the menu was open.
                StrList *now = tk_window_list();
                bool open = false;
                for (int k = 0; k < sl_count(now); k++)
                    open = open || sl_data(sl_at(now, k)) == (intptr_t)w;
                sl_free(now);
                if (open) tk_window_front(w);
            });
        }
        sl_free(list);
    });
}

void build_menu(QMenuBar *bar) {
    QMenu *window_menu = nullptr;
    MenuEntry entries[MENU_MAX];
    int n = menu_resource_load(TK_MENU_RESOURCE, entries, MENU_MAX);
    QMenu *menu = nullptr;
    for (int i = 0; i < n; i++) {
        const MenuEntry &m = entries[i];
        if (m.kind == MENU_TOP) {
            menu = bar->addMenu(QString::fromUtf8(m.text));
            if (const char *amp = strchr(m.text, '&'))
                if (amp[1]) menu_letters += (char)tolower((unsigned char)amp[1]);
        } else if (m.kind == MENU_SEPARATOR) {
            if (menu) menu->addSeparator();
        } else if (m.kind == MENU_ITEM && menu) {
            QString text = QString::fromUtf8(m.text);
            // Show the accelerator beside the item (the filter does the work).
            QString key = accel_of(m.command);
            if (!key.isEmpty()) text += "\t" + key;
            // Copy is the platform's Ctrl+C where no field takes it (a report list).
            else if (QString(text).remove('&') == "Copy")
                text += "\tCtrl+C";
            QAction *act = menu->addAction(text);
            act->setData(m.command);
            int command = m.command;
            QObject::connect(act, &QAction::triggered, act, [command] {
                if (!wm_ended() && wm_depth() == 0) qt_run_command(command);
            });
            S.actions.push_back(act);
            if (m.command == COMMAND_SWITCH_WINDOW) window_menu = menu;
        }
    }
    if (window_menu) add_window_items(window_menu);
}

// The program's icon, drawn here: a rising line on a white page.
QIcon program_icon(void) {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap p(size, size);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        qreal u = size / 16.0;
        g.setPen(QPen(QColor(0x30, 0x30, 0x30), u));
        g.setBrush(Qt::white);
        g.drawRoundedRect(QRectF(1 * u, 1 * u, 14 * u, 14 * u), 2 * u, 2 * u);
        g.setPen(QPen(QColor(0x10, 0x60, 0xC0), 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        QPointF line[] = {{3 * u, 12 * u}, {6 * u, 9 * u}, {9 * u, 10 * u}, {13 * u, 4 * u}};
        g.drawPolyline(line, 4);
        g.end();
        icon.addPixmap(p);
    }
    return icon;
}

} // namespace

int qt_map_key(int qt_key, Qt::KeyboardModifiers mods, const QString &text, int *shift,
               int *control, int *alt, uint32_t *ch) {
    *ch = 0;
    *shift = (mods & Qt::ShiftModifier) != 0;
    *control = (mods & Qt::ControlModifier) != 0;
    *alt = (mods & Qt::AltModifier) != 0;
    switch (qt_key) {
    case Qt::Key_Backspace:
        return TK_KEY_BACKSPACE;
    case Qt::Key_Tab:
        return *shift ? TK_KEY_BACK_TAB : TK_KEY_TAB;
    case Qt::Key_Backtab:
        return TK_KEY_BACK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TK_KEY_ENTER;
    case Qt::Key_Escape:
        return TK_KEY_ESCAPE;
    case Qt::Key_Delete:
        return *shift || *control ? TK_KEY_CLEAR : TK_KEY_DELETE;
    case Qt::Key_Insert:
        return TK_KEY_INSERT;
    case Qt::Key_Up:
        return TK_KEY_UP;
    case Qt::Key_Down:
        return TK_KEY_DOWN;
    case Qt::Key_Left:
        return TK_KEY_LEFT;
    case Qt::Key_Right:
        return TK_KEY_RIGHT;
    case Qt::Key_PageUp:
        return TK_KEY_PAGE_UP;
    case Qt::Key_PageDown:
        return TK_KEY_PAGE_DOWN;
    case Qt::Key_Home:
        return *control ? TK_KEY_FIRST : TK_KEY_LINE_START;
    case Qt::Key_End:
        return *control ? TK_KEY_LAST : TK_KEY_LINE_END;
    default:
        break;
    }
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return TK_KEY_F(qt_key - Qt::Key_F1 + 1);
    // A letter with Control is its control code; with Alt the plain letter.
    if (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z && (*control || *alt)) {
        int letter = qt_key - Qt::Key_A;
        return *control ? letter + 1 : 'a' + letter;
    }
    if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9 && (*control || *alt))
        return '0' + (qt_key - Qt::Key_0);
    if (qt_key == Qt::Key_Space) {
        *ch = ' ';
        return TK_KEY_SPACE;
    }
    // The character the key typed, whatever the keyboard layout: one code
    // point (a surrogate pair counts as one).
    QList<uint> points = text.toUcs4();
    if (points.size() == 1 && !*control) {
        uint u = points[0];
        if (u >= 32 && u <= 126) {
            *ch = u;
            return (int)u;
        }
        if (u >= 0xA0 && QChar::isPrint(u)) {
            *ch = u;
            return TK_KEY_CHAR;
        }
    }
    return 0;
}

void qt_type_text(const QString &text) {
    TkWindow *w = tk_active_window();
    for (uint u : text.toUcs4()) {
        if (!w || w->dead) return;
        if (u < 32 || u == 127 || (u >= 0x80 && u < 0xA0)) continue;
        TkEvent e = tk_event(TK_EV_KEY, w);
        e.key = u <= 126 ? (int)u : TK_KEY_CHAR;
        e.ch = u;
        tk_send_event(w, &e);
    }
}

void qt_run_command(int command) {
    if (wm_ended()) return;
    TkEvent e = tk_event(TK_EV_COMMAND, &S.main);
    e.command = command;
    // Through a handler level, so windows closed on the way are freed afterwards.
    WmLevel level;
    if (tk_builtin_command(command)) return;
    tk_send_event(&S.main, &e);
}

QtFrame::QtFrame() {}

// The user closes the main window, or the session ends: ask for consent to end.
static int quit_query(void) {
    if (wm_ended()) return 1;
    if (wm_depth() > 0) return 0;
    TkEvent e = tk_event(TK_EV_QUIT, &S.main);
    e.query = 1;
    if (!tk_send_event(&S.main, &e)) return 0;
    app_shutdown();
    tk_end_program();
    return 1;
}

void QtFrame::changeEvent(QEvent *ev) {
    QMainWindow::changeEvent(ev);
    // The work area's shade follows a new palette, as the windows do.
    if (ev->type() == QEvent::PaletteChange && S.mdi)
        S.mdi->setBackground(palette().brush(QPalette::Dark));
}

void QtFrame::closeEvent(QCloseEvent *ev) {
    ev->ignore();
    quit_query();
}

QAction *qt_menu_action(int command) {
    int i = menu_index(command);
    return i < 0 ? nullptr : S.actions[i];
}

int qt_main_window_create(void) {
    if (S.main_frame) return 1;
    S.main = TkWindow{};
    wm_start(&qt_window_ops, &S.main);
    qt_canvas_init(&S.main.canvas, &S.main);
    qt_canvas_resize(&S.main.canvas, 1, 1, 1);

    AccelEntry accel[ACCEL_MAX];
    int na = accel_resource_load(TK_ACCEL_RESOURCE, accel, ACCEL_MAX);
    S.accel.assign(accel, accel + (na > 0 ? na : 0));

    QApplication::setWindowIcon(program_icon());
    QtFrame *frame = new QtFrame();
    frame->setWindowTitle(TK_PROGRAM_NAME);
    QMdiArea *mdi = new QMdiArea(frame);
    mdi->setBackground(frame->palette().brush(QPalette::Dark));
    mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    frame->setCentralWidget(mdi);
    S.main_frame = frame;
    S.mdi = mdi;
    build_menu(frame->menuBar());
    // A click that activates another sub-window brings it to the front.
    QObject::connect(mdi, &QMdiArea::subWindowActivated, mdi, [](QMdiSubWindow *sub) {
        if (S.syncing || wm_ended() || !sub) return;
        QtSubWindow *q = qobject_cast<QtSubWindow *>(sub);
        if (!q || !q->window || q->window->dead || q->window == tk_active_window()) return;
        tk_window_front(q->window);
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, frame, [](QSessionManager &m) {
        if (!quit_query() && m.allowsInteraction()) m.cancel();
    });
    // The MDI area filters the application's keys too (Ctrl+Tab); the filter
    // installed last runs first, so ours goes in after it.
    if (!key_filter) key_filter = new KeyFilter(qApp);
    qApp->removeEventFilter(key_filter);
    qApp->installEventFilter(key_filter);
    // Without a window manager nobody maximises: the frame starts at the screen's size.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        frame->setGeometry(screen->availableGeometry());
    frame->showMaximized();
    return 1;
}

void qt_reset(void) {
    // Closes what a test left open, without delivering anything more.
    int was_ended = wm_ended();
    wm_reset(0);
    delete S.main_frame;
    S.main_frame = nullptr;
    S.mdi = nullptr;
    S.actions.clear();
    S.accel.clear();
    if (was_ended && qApp) {
        // tk_end_program asked the application to exit while no loop ran; until
        // an exec of its own returns, every modal box would close at once.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    S.scheduled = 0;
    S.syncing = 0;
    if (S.wait_cursor) {
        QApplication::restoreOverrideCursor();
        S.wait_cursor = 0;
    }
}

int qt_run(int argc, char **argv) {
    startup_dir_record();
    QApplication app(argc, argv);
    app.setApplicationName(TK_PROGRAM_NAME);
    app.setQuitOnLastWindowClosed(false);
    if (!tk_single_instance(TK_PROGRAM_NAME)) return 1;
    if (!qt_main_window_create()) return 1;
    if (!app_startup()) {
        qt_reset();
        return 1;
    }
    int status = 0;
    if (!wm_ended()) status = app.exec();
    qt_reset();
    tk_single_instance_release();
    return status;
}

// ---- Menus --------------------------------------------------------------------------

void tk_menu_enable(int command, int enable) {
    int i = menu_index(command);
    if (i >= 0) S.actions[i]->setEnabled(enable != 0);
}

int tk_menu_enabled(int command) {
    int i = menu_index(command);
    return i >= 0 && S.actions[i]->isEnabled();
}

void tk_menu_set_current(int command) {
    // The windowed menu bar opens where the user clicks; nothing to remember.
}

// ---- Miscellaneous ------------------------------------------------------------------

void tk_wait_cursor(void) {
    if (S.wait_cursor || !qApp) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    S.wait_cursor = 1;
    // Back to the arrow once the event loop runs again.
    QTimer::singleShot(0, qApp, [] {
        if (S.wait_cursor) {
            QApplication::restoreOverrideCursor();
            S.wait_cursor = 0;
        }
    });
}

void tk_beep(void) {
    QApplication::beep();
}

int tk_current_dir(char *buf, int size) {
    if (!buf || size <= 0) return 0;
    return getcwd(buf, (size_t)size) != nullptr;
}

int tk_startup_dir(char *buf, int size) {
    const char *d = startup_dir();
    if (!buf || size <= 0 || !d || (int)strlen(d) >= size) return 0;
    strcpy(buf, d);
    return 1;
}

const char *tk_getenv(const char *name) {
    return name ? getenv(name) : nullptr;
}
