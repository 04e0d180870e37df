// The Qt tests' entry and helpers: one QApplication on the offscreen platform.
#include "ports/qt/tests/qt_test.h"
#include "ports/qt/shots/dark_palette.h"

#include <QMessageBox>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdlib>
#include <cstring>

// The Record comes back through the window's user data, where record_window put it. Each event is
// copied, so the list stays valid after the handler returns.
int record_handler(TkWindow *w, TkEvent *e) {
    Record *r = (Record *)tk_window_data(w);
    if (!r) return 0;
    r->events.push_back(*e);
    // The request is recorded before the close, so events that the close itself causes land after
    // it in the list.
    if (e->kind == TK_EV_CLOSE && r->close_on_request) tk_window_close(w);
    return 1;
}

TkWindow *record_window(Record *r, const char *title, int x, int y, int width, int height) {
    TkWindow *w = tk_window_create(title, record_handler, r);
    if (!w) return nullptr;
    tk_window_place(w, x, y, width, height);
    tk_window_show(w, 1);
    return w;
}

void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Polls from a timer because a modal box blocks its caller in an inner event loop, where timers
// still fire. Call it before the code that opens the box.
void when_modal(std::function<void(QWidget *)> answer) {
    QTimer *t = new QTimer(qApp);
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, t, [t, answer] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m) return;
        // Stopped before answering: if answer runs an event loop, another tick would answer a
        // second time.
        t->stop();
        // Deletion is deferred because the timer is still emitting and its connection owns the
        // running lambda.
        t->deleteLater();
        answer(m);
    });
    t->start();
}

static QTimer *box_timer;

void answer_boxes(BoxLog *log) {
    // One timer at a time, so a second call redirects the answers to the new log.
    stop_answering();
    box_timer = new QTimer(qApp);
    box_timer->setInterval(5);
    QObject::connect(box_timer, &QTimer::timeout, box_timer, [log] {
        // The cast also yields null for other modal widgets, which leaves them open for
        // when_modal.
        QMessageBox *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!m || !m->isVisible()) return;
        const char *icon = m->icon() == QMessageBox::Critical      ? "Critical"
                           : m->icon() == QMessageBox::Information ? "Information"
                           : m->icon() == QMessageBox::Warning     ? "Warning"
                                                                   : "Other";
        log->boxes.push_back(std::string(icon) + ": " + m->text().toStdString());
        log->titles.push_back(m->windowTitle().toStdString());
        // The texts are read first, as done ends the box.
        m->done(0);
    });
    box_timer->start();
}

void stop_answering(void) {
    if (box_timer) {
        box_timer->stop();
        box_timer->deleteLater();
        box_timer = nullptr;
    }
}

void QtPortTest::SetUp() {
    ASSERT_TRUE(qt_main_window_create());
    spin(10);
}

void QtPortTest::TearDown() {
    // A BoxLog local to the test body is already gone here, so the timer must stop before spin
    // runs events.
    stop_answering();
    qt_reset();
    spin(10);
}

QRgb pixel(TkWindow *w, int x, int y) {
    const QImage &img = w->canvas.image;
    qreal dpr = img.devicePixelRatio();
    // Scales client coordinates to image pixels: at ratio 2, (10, 20) reads (20, 40). The mask
    // drops alpha, so compare with 0xRRGGBB values.
    return img.pixel((int)(x * dpr), (int)(y * dpr)) & 0xFFFFFF;
}

QPalette dark_palette(void) {
    return dark_desktop_palette(QApplication::palette());
}

int pixels_near(QWidget *widget, QColor colour) {
    QImage img = widget->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++) {
            QColor p = img.pixelColor(x, y);
            // The limit is exclusive: against a channel of 200, 177 counts and 176 does not.
            n += abs(p.red() - colour.red()) < 24 && abs(p.green() - colour.green()) < 24 &&
                 abs(p.blue() - colour.blue()) < 24;
        }
    return n;
}

// The offscreen platform's remarks about window hints are noise here.
static void quiet(QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (text.contains("propagateSizeHints")) return;
    fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--gtest_list_tests") == 0) return RUN_ALL_TESTS();
    // The final 0 keeps a platform already set in the environment. QApplication reads the variable
    // when constructed, so this comes first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
