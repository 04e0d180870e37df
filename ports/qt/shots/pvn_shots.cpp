// pvn-qt-shots: the windowed program, started as usual and then driven by a
// list of steps from the command line, saving pictures of the main window.
// tools/screenshots/qt_shots.sh runs it under Xvfb.
//
// Steps (one argument each):
//     menu:<command>     choose a menu command (as a click on its item)
//     form:<index>       open a form definition with a callback that only keeps it open
//     graph:<index>      open a graph definition filled with two growing series
//     click:<caption>    click the push button of the active window with that caption
//     type:<text>        type the text where the keyboard focus is
//     key:<name>         press Tab, Enter, Escape, Down, Up, PageDown, PageUp, Left,
//                        Right, Space, Home, End, Insert, Delete, Backspace, F1..F12,
//                        A..Z, 0..9, each after any of Ctrl+, Shift+ and Alt+
//                        (key:Ctrl+Shift+Left), where the keyboard focus is
//     size:<w>x<h>       resize the active window's frame to w × h
//     maximise:          maximise the active window
//     wait:<ms>          let the program run a while
//     shot:<file.png>    save a picture of the main window
//     screen:<file.png>  save a picture of the whole screen (dialogs too)
//     dismiss:           close the modal dialog that is up
//     dark:              give the program a dark desktop palette
//     text:<file.txt>    save the title and controls of each shown window
#include "ports/qt/qt_port.h"
#include "ports/qt/shots/dark_palette.h"

#include "forms/form.h"
#include "graphs/graphrun.h"
#include "support/findfile.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> steps;
size_t next_step;
int failures;

QWidget *active_view(void) {
    TkWindow *w = tk_active_window();
    return w ? w->view.data() : nullptr;
}

// Where a key from the keyboard goes: the focus widget (a dialog's field
// while one is up), else the active window.
QWidget *key_target(void) {
    if (QWidget *popup = QApplication::activePopupWidget()) return popup;
    if (QWidget *f = QApplication::focusWidget()) return f;
    if (QWidget *modal = QApplication::activeModalWidget()) return modal;
    if (QWidget *v = active_view()) return v;
    return qt_state().main_frame;
}

void save_text(const char *path) {
    FILE *f = fopen(path, "w");
    if (!f) return;
    StrList *l = tk_window_list();
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e)) {
        TkWindow *w = (TkWindow *)sl_data(e);
        fprintf(f, "window: %s (%d x %d)\n", sl_text(e), w->width, w->height);
        for (TkControl *c : w->controls) {
            QAbstractButton *b = qobject_cast<QAbstractButton *>(c->widget.data());
            fprintf(f, "  control %d kind %d: %s\n", c->id, c->kind,
                    b ? b->text().toUtf8().constData() : "");
        }
    }
    sl_free(l);
    fclose(f);
}

int keep_open(int event, FormEvent *ev) {
    return event != FE_CANCEL;
}

// Ten years of a balance growing at 7% and of the money paid in (the savings
// graph holds 11 points).
int fill_graph(const GraphEvent *ev, void *data) {
    if (ev->code != GRAPH_EV_CREATE) return 1;
    double balance = 10000, paid = 10000;
    for (int year = 0; year <= 10; year++) {
        graph_set_value(0, year, (float)balance);
        graph_set_value(1, year, (float)paid);
        balance = balance * 1.07 + 1200;
        paid += 1200;
    }
    graph_set_legend_text(0, "Balance");
    graph_set_legend_text(1, "Paid in");
    graph_set_series_used(2);
    graph_set_legend_used(2);
    graph_set_points_used(11);
    return 1;
}

int key_of(const std::string &name) {
    static const struct {
        const char *name;
        int key;
    } keys[] = {{"Tab", Qt::Key_Tab},       {"Enter", Qt::Key_Return},
                {"Escape", Qt::Key_Escape}, {"Down", Qt::Key_Down},
                {"Up", Qt::Key_Up},         {"PageDown", Qt::Key_PageDown},
                {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right},
                {"Space", Qt::Key_Space},   {"Home", Qt::Key_Home},
                {"End", Qt::Key_End},       {"Insert", Qt::Key_Insert},
                {"Delete", Qt::Key_Delete}, {"Backspace", Qt::Key_Backspace},
                {"PageUp", Qt::Key_PageUp}};
    for (auto k : keys)
        if (name == k.name) return k.key;
    if (name.size() >= 2 && name[0] == 'F') return Qt::Key_F1 + atoi(name.c_str() + 1) - 1;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return Qt::Key_A + (name[0] - 'A');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return Qt::Key_0 + (name[0] - '0');
    return 0;
}

// A key name with "Ctrl+" and "Shift+" before it: the key and its modifiers.
int key_with_modifiers(std::string name, Qt::KeyboardModifiers *mods) {
    *mods = Qt::NoModifier;
    for (;;) {
        if (name.rfind("Ctrl+", 0) == 0) {
            *mods |= Qt::ControlModifier;
            name.erase(0, 5);
        } else if (name.rfind("Shift+", 0) == 0) {
            *mods |= Qt::ShiftModifier;
            name.erase(0, 6);
        } else if (name.rfind("Alt+", 0) == 0) {
            *mods |= Qt::AltModifier;
            name.erase(0, 4);
        } else {
            return key_of(name);
        }
    }
}

void run_step(const std::string &step) {
    size_t colon = step.find(':');
    std::string verb = step.substr(0, colon),
                arg = colon == std::string::npos ? "" : step.substr(colon + 1);
    if (verb == "menu") {
        QAction *a = qt_menu_action(atoi(arg.c_str()));
        if (a && a->isEnabled())
            a->trigger();
        else
            fprintf(stderr, "pvn-qt-shots: menu command %s is not there or disabled\n",
                    arg.c_str()),
                failures++;
    } else if (verb == "form") {
        if (!form_open(atoi(arg.c_str()), keep_open, 0))
            fprintf(stderr, "pvn-qt-shots: form %s did not open\n", arg.c_str()), failures++;
    } else if (verb == "graph") {
        if (!graph_open_window(atoi(arg.c_str()), fill_graph, nullptr))
            fprintf(stderr, "pvn-qt-shots: graph %s did not open\n", arg.c_str()), failures++;
    } else if (verb == "click") {
        QWidget *v = active_view();
        QPushButton *hit = nullptr;
        if (v)
            for (QPushButton *b : v->findChildren<QPushButton *>())
                if (b->text().remove('&').trimmed() == QString::fromStdString(arg)) hit = b;
        // From the event loop, so that the steps go on while a dialog it opens is up.
        if (hit)
            QTimer::singleShot(0, hit, [hit] { QTest::mouseClick(hit, Qt::LeftButton); });
        else
            fprintf(stderr, "pvn-qt-shots: no button '%s' in the active window\n", arg.c_str()),
                failures++;
    } else if (verb == "type") {
        // From the event loop, like a click, so a dialog the keys open does not stop the steps.
        QString text = QString::fromUtf8(arg.c_str());
        QTimer::singleShot(0, qApp, [text] {
            for (QChar c : text) {
                if (c.unicode() < 128) {
                    QTest::keyClick(key_target(), c.toLatin1());
                } else {
                    // A letter beyond ASCII comes as the key of its capital with its text,
                    // as a keyboard layout that has it sends.
                    Qt::Key key = (Qt::Key)c.toUpper().unicode();
                    QTest::sendKeyEvent(QTest::Press, key_target(), key, QString(c),
                                        Qt::NoModifier);
                    QTest::sendKeyEvent(QTest::Release, key_target(), key, QString(c),
                                        Qt::NoModifier);
                }
            }
        });
    } else if (verb == "key") {
        Qt::KeyboardModifiers mods;
        int key = key_with_modifiers(arg, &mods);
        if (!key)
            fprintf(stderr, "pvn-qt-shots: no key named '%s'\n", arg.c_str()), failures++;
        else
            QTimer::singleShot(0, qApp,
                               [key, mods] { QTest::keyClick(key_target(), (Qt::Key)key, mods); });
    } else if (verb == "size" || verb == "maximise") {
        TkWindow *w = tk_active_window();
        int width = 0, height = 0;
        if (!w || !w->sub || (verb == "size" && sscanf(arg.c_str(), "%dx%d", &width, &height) != 2))
            fprintf(stderr, "pvn-qt-shots: cannot %s the active window\n", verb.c_str()),
                failures++;
        else if (verb == "size")
            w->sub->resize(width, height);
        else
            w->sub->showMaximized();
    } else if (verb == "shot") {
        QPixmap p = qt_state().main_frame->grab();
        if (!p.save(QString::fromStdString(arg)))
            fprintf(stderr, "pvn-qt-shots: cannot write %s\n", arg.c_str()), failures++;
    } else if (verb == "screen") {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(0).save(QString::fromStdString(arg)))
            fprintf(stderr, "pvn-qt-shots: cannot write %s\n", arg.c_str()), failures++;
    } else if (verb == "dark") {
        // A dark desktop's palette, as the platform would hand it over.
        QApplication::setPalette(dark_desktop_palette(QPalette()));
    } else if (verb == "dismiss") {
        if (QWidget *modal = QApplication::activeModalWidget()) modal->close();
    } else if (verb == "text") {
        save_text(arg.c_str());
    }
}

void step_later(void) {
    if (wm_ended()) return;
    if (next_step >= steps.size()) {
        app_shutdown();
        tk_end_program();
        return;
    }
    std::string step = steps[next_step++];
    int delay = 300;
    if (step.rfind("wait:", 0) == 0)
        delay = atoi(step.c_str() + 5);
    else
        run_step(step);
    QTimer::singleShot(delay, qApp, step_later);
}

} // namespace

int main(int argc, char **argv) {
    startup_dir_record();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    for (int i = 1; i < argc; i++)
        steps.push_back(argv[i]);
    if (!tk_single_instance(TK_PROGRAM_NAME)) return 1;
    if (!qt_main_window_create()) return 1;
    if (!app_startup()) return 1;
    // Without a window manager nobody activates the window; the pictures
    // show it active, as a user sees it, with the focus drawn.
    qt_state().main_frame->activateWindow();
    QTimer::singleShot(800, qApp, step_later);
    int status = app.exec();
    qt_reset();
    tk_single_instance_release();
    return status != 0 ? status : failures != 0;
}
