// The real program in the Qt port: start-up on the sample database, the menu
// state, and forms shown as Qt windows and driven with Qt's test events.
#include "ports/qt/tests/qt_test.h"

#include "app/shell.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "graphs/graphrun.h"
#include "graphs/vgraph.h"
#include "support/findfile.h"
#include "support/memory.h"
#include "support/profile.h"
#include "tests/common/testdir.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <dirent.h>
#include <functional>
#include <string>

namespace {

// A copy of the sample database in the test's own folder.
bool copy_sample(const std::string &to) {
    std::string from = binary_dir() + "/data";
    DIR *d = opendir(from.c_str());
    if (!d) return false;
    int copied = 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name.rfind("PVN.", 0) != 0) continue;
        if (!write_file(to + "/" + name, read_file(from + "/" + name))) break;
        copied++;
    }
    closedir(d);
    return copied > 1;
}

class Program : public QtPortTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_sample(dir.path())) << "the build writes the sample database in data/";
        startup_dir_set(dir.path().c_str());
        form_reset_for_tests();
        shell_reset();
        QtPortTest::SetUp();
        answer_boxes(&boxes);
        ASSERT_TRUE(app_startup());
        spin();
    }
    void TearDown() override {
        stop_answering();
        if (!wm_ended()) app_shutdown();
        QtPortTest::TearDown();
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0];
    }
    TempDir dir;
    BoxLog boxes;
};

// A form's callback that keeps the form open until it is cancelled.
int keep_open(int event, FormEvent *ev) {
    return event != FE_CANCEL;
}

// The Qt widget of a form item's control.
QWidget *control_widget(TkWindow *w, int id) {
    for (TkControl *c : w->controls)
        if (c->id == id) return c->widget;
    return nullptr;
}

} // namespace

TEST_F(Program, StartsWithTheDefaultMenuState) {
    struct {
        int command, on;
    } defaults[] = {{257, 1}, {258, 0}, {259, 0}, {261, 1}, {262, 0}, {513, 0}, {1281, 1}};
    for (auto d : defaults)
        EXPECT_EQ(tk_menu_enabled(d.command), d.on) << d.command;
    EXPECT_EQ(qt_state().main_frame->windowTitle(), "PVN");
    // The About box is up and in front, with its buttons.
    TkWindow *about = tk_active_window();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->sub->windowTitle(), "About PVN");
    QStringList buttons;
    for (QPushButton *b : about->view->findChildren<QPushButton *>())
        buttons << b->text();
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"&Cancel", "&Getting Started"}));
}

TEST_F(Program, FormIsAQtWindowSizedFromTheMeasuredFont) {
    TkWindow *w = form_open(FORM_SAVINGS, keep_open, 0);
    ASSERT_NE(w, nullptr);
    spin();
    EXPECT_EQ(w->sub->windowTitle(), "Savings Projection");
    EXPECT_EQ(tk_active_window(), w);
    // The buttons and radio buttons are Qt's, with their mnemonics.
    QStringList buttons;
    for (QPushButton *b : w->view->findChildren<QPushButton *>())
        buttons << b->text();
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"&Cancel", "&Graph ", "&Recalc", "&Table "}));
    EXPECT_NE(qobject_cast<QRadioButton *>(control_widget(w, PROJ_ID_ANNUAL)), nullptr);
    EXPECT_NE(qobject_cast<QRadioButton *>(control_widget(w, PROJ_ID_MONTHLY)), nullptr);
    EXPECT_NE(qobject_cast<QCheckBox *>(control_widget(w, PROJ_ID_GROW_INFLATION)), nullptr);
    // The window holds its 64 x 19 cells, and fits the main window.
    Form *f = form_of_window(w);
    ASSERT_NE(f, nullptr);
    TkFontMetrics m;
    tk_font_metrics(tk_window_canvas(w), &m);
    EXPECT_GE(f->col_width, m.zero_width);
    EXPECT_GE(w->width, 64 * f->col_width);
    EXPECT_GE(w->height, 19 * f->row_height);
    TkRect area;
    tk_window_client_rect(tk_main_window(), &area);
    EXPECT_LE(w->sub->frameGeometry().right(), area.right);
    EXPECT_LE(w->sub->frameGeometry().bottom(), area.bottom);
    // Every button lies inside the window, in the form's own font and size.
    for (QPushButton *b : w->view->findChildren<QPushButton *>()) {
        EXPECT_TRUE(QRect(0, 0, w->width, w->height).contains(b->geometry()))
            << b->text().toStdString();
        EXPECT_EQ(b->font().pointSize(), f->font.points) << b->text().toStdString();
        EXPECT_EQ(b->font().family(), qt_font(&f->font).family());
    }
    // A check mark as large as that text when it is larger than the desktop's.
    QWidget *check = control_widget(w, PROJ_ID_GROW_INFLATION);
    int mark = check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check);
    int usual = QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth);
    if (QFontMetrics(check->font()).height() >
        QFontMetrics(QApplication::font()).height() * 5 / 4) {
        EXPECT_GT(mark, usual);
    }
    tk_window_close(w);
}

TEST_F(Program, TypingIntoAFormWithQtKeys) {
    TkWindow *w = form_open(FORM_SAVINGS, keep_open, 0);
    ASSERT_NE(w, nullptr);
    spin();
    form_set_current_for_tests(form_of_window(w));
    ASSERT_EQ(form_focus_id(), PROJ_ID_START);
    QTest::keyClicks(w->view, "2500");
    EXPECT_TRUE(w->caret_on); // the caret stands in the field being typed into
    QTest::keyClick(w->view, Qt::Key_Tab);
    form_set_current_for_tests(form_of_window(w));
    double start = 0;
    ASSERT_TRUE(form_get_value(PROJ_ID_START, &start));
    EXPECT_DOUBLE_EQ(start, 2500);
    EXPECT_NE(form_focus_id(), PROJ_ID_START);
    // A click on a radio button is reported to the form, which sets the mark.
    QRadioButton *monthly = qobject_cast<QRadioButton *>(control_widget(w, PROJ_ID_MONTHLY));
    ASSERT_NE(monthly, nullptr);
    QTest::mouseClick(monthly, Qt::LeftButton, Qt::NoModifier, QPoint(6, monthly->height() / 2));
    spin();
    form_set_current_for_tests(form_of_window(w));
    int16_t chosen = 0;
    ASSERT_TRUE(form_get_value(PROJ_ID_ANNUAL, &chosen));
    EXPECT_EQ(chosen, PROJ_ID_MONTHLY);
    EXPECT_TRUE(monthly->isChecked());
    tk_window_close(w);
}

TEST_F(Program, ClosingTheMainWindowEndsTheProgram) {
    TkWindow *w = form_open(FORM_SAVINGS, keep_open, 0);
    ASSERT_NE(w, nullptr);
    spin();
    qt_state().main_frame->close();
    // The shell consents to the quit query; the port then shuts down and ends.
    EXPECT_TRUE(wm_ended());
}

static int shown_windows(void) {
    StrList *l = tk_window_list();
    int n = sl_count(l);
    sl_free(l);
    return n;
}

TEST_F(Program, CloseRequestsReachTheActiveForm) {
    int before = shown_windows();
    TkWindow *w = form_open(FORM_SAVINGS, keep_open, 0);
    ASSERT_NE(w, nullptr);
    spin();
    EXPECT_EQ(shown_windows(), before + 1);
    // Ctrl+F4 is the close request; the form closes its window.
    QTest::keyClick(w->view, Qt::Key_F4, Qt::ControlModifier);
    spin();
    EXPECT_EQ(shown_windows(), before);
    // So does the window's close box.
    w = form_open(FORM_SAVINGS, keep_open, 0);
    ASSERT_NE(w, nullptr);
    spin();
    w->sub->close();
    spin();
    EXPECT_EQ(shown_windows(), before);
}

// ---- Printing -------------------------------------------------------------------------

namespace {

std::string pdf_text(const std::string &pdf) {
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

// Stores a printer setup that prints to the PDF file path.
void store_pdf_setup(const std::string &path) {
    int size = 0;
    unsigned char *s = (unsigned char *)tk_print_setup_default(&size);
    ASSERT_NE(s, nullptr);
    s[6] = 2; // a PDF file
    memset(s + 16, 0, 128);
    snprintf((char *)s + 144, 256, "%s", path.c_str());
    ASSERT_TRUE(profile_open("PVN"));
    ASSERT_TRUE(profile_put("printer", s, size));
    profile_close();
    mem_free(s);
}

StrList *three_lines(int chars) {
    StrList *l = sl_create();
    sl_append(l, "First line above the form", 0);
    sl_append(l, "Second line", 0);
    sl_append(l, "Third line", 0);
    return l;
}

} // namespace

TEST_F(Program, PrintedFormHoldsItsTextsButNoButtons) {
    store_pdf_setup(dir.file("form.pdf"));
    TkWindow *w = form_open(FORM_SAVINGS, keep_open, 0);
    ASSERT_NE(w, nullptr);
    spin();
    form_set_current_for_tests(form_of_window(w));
    form_print(three_lines);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "Information: Printed to " + dir.file("form.pdf"));
    boxes.boxes.clear();
    std::string text = pdf_text(dir.file("form.pdf"));
    if (text.empty()) GTEST_SKIP() << "pdftotext is not available";
    EXPECT_NE(text.find("First line above the form"), std::string::npos) << text;
    EXPECT_NE(text.find("Enter four of the following fields to calculate the fifth:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Annual"), std::string::npos) << text;
    EXPECT_EQ(text.find("Recalc"), std::string::npos) << text;
    // The lines stand above the form.
    EXPECT_LT(text.find("Third line"), text.find("Enter four"));
    // The window is bound to the screen again.
    EXPECT_EQ(form_of_window(w)->canvas, tk_window_canvas(w));
    tk_window_close(w);
}

// ---- The program's screens through its menus and buttons ------------------------------
//
// These run the windows as a user does. While a screen is not in the program
// yet, its test is skipped.

namespace {

TkWindow *window_titled(const char *title) {
    StrList *l = tk_window_list();
    TkWindow *found = nullptr;
    for (StrEntry *e = sl_first(l); e && !found; e = sl_next(l, e))
        if (strcmp(sl_text(e), title) == 0) found = (TkWindow *)sl_data(e);
    sl_free(l);
    return found;
}

void choose(int command) {
    QAction *a = qt_menu_action(command);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << command;
    a->trigger();
    spin();
}

// Clicks the push button of the window whose caption (without mnemonic) is
// text; false when there is none or it is disabled.
bool press(TkWindow *w, const char *text) {
    for (QPushButton *b : w->view->findChildren<QPushButton *>())
        if (b->text().remove('&').trimmed() == text && b->isEnabled() && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            spin();
            return true;
        }
    return false;
}

const FormItem *item_of(TkWindow *w, int id) {
    Form *f = form_of_window(w);
    for (int g = 0; f && g < f->group_count; g++)
        for (int i = 0; i < f->groups[g].count; i++)
            if (f->groups[g].items[i].id == id) return &f->groups[g].items[i];
    return nullptr;
}

// Clicks into a field of the form and types the text, as the user does.
void type_into(TkWindow *w, int id, const char *text) {
    const FormItem *it = item_of(w, id);
    ASSERT_NE(it, nullptr) << id;
    QPoint centre((it->r.left + it->r.right) / 2, (it->r.top + it->r.bottom) / 2);
    QTest::mouseClick(w->view, Qt::LeftButton, Qt::NoModifier, centre);
    // A click places the caret in the value; Ctrl+A selects it, so the typing replaces it.
    QTest::keyClick(w->view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->view, text);
}

std::string item_text(TkWindow *w, int id) {
    form_set_current_for_tests(form_of_window(w));
    char buf[256] = "";
    form_get_text(id, buf, sizeof buf);
    return buf;
}

std::vector<std::string> list_lines(TkWindow *w, int id) {
    form_set_current_for_tests(form_of_window(w));
    StrList *l = nullptr;
    std::vector<std::string> out;
    if (!form_get_text(id, &l)) return out;
    for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
        out.push_back(sl_text(e));
    sl_free(l);
    return out;
}

// Opens Compare, Individual Funds and presses Report; nullptr when the screens are missing.
TkWindow *open_fund_report(void) {
    choose(1026);
    TkWindow *sel = window_titled("Fund Selection");
    if (!sel) return nullptr;
    EXPECT_EQ(tk_active_window(), sel);
    if (!press(sel, "Report")) return nullptr;
    return window_titled("Fund Report");
}

} // namespace

TEST_F(Program, FundReportListsTheScreenedFunds) {
    TkWindow *report = open_fund_report();
    if (!report) GTEST_SKIP() << "the fund selection and report screens are not in the program yet";
    EXPECT_EQ(tk_active_window(), report);
    std::vector<std::string> lines = list_lines(report, 100);
    ASSERT_FALSE(lines.empty());
    // Nothing set: every fund of the database, and the count above the list says so.
    std::string found = item_text(report, 200);
    EXPECT_EQ(found, "Funds (" + std::to_string(lines.size()) + " found)");
    // Report windows offer Close, Print and Copy.
    EXPECT_TRUE(tk_menu_enabled(258));
    EXPECT_TRUE(tk_menu_enabled(262));
    EXPECT_TRUE(tk_menu_enabled(513));
    // Copy puts one CR LF line per report line on the clipboard (as LF here).
    choose(513);
    QString clip = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(clip.contains(QString::fromStdString(lines[0]).trimmed()))
        << clip.left(400).toStdString();
}

TEST_F(Program, PrintedFundReportRepeatsItsHeadersOnEveryPage) {
    store_pdf_setup(dir.file("report.pdf"));
    TkWindow *report = open_fund_report();
    if (!report) GTEST_SKIP() << "the fund selection and report screens are not in the program yet";
    size_t funds = list_lines(report, 100).size();
    // F3 is Print.
    QTest::keyClick(report->view, Qt::Key_F3);
    spin();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "Information: Printed to " + dir.file("report.pdf"));
    boxes.boxes.clear();
    std::string text = pdf_text(dir.file("report.pdf"));
    if (text.empty()) GTEST_SKIP() << "pdftotext is not available";
    std::vector<std::string> pages;
    size_t at = 0, ff;
    while ((ff = text.find('\f', at)) != std::string::npos) {
        if (ff > at) pages.push_back(text.substr(at, ff - at));
        at = ff + 1;
    }
    if (at < text.size() && text.find_first_not_of(" \n", at) != std::string::npos)
        pages.push_back(text.substr(at));
    ASSERT_GE(pages.size(), funds > 60 ? 2u : 1u);
    EXPECT_NE(pages[0].find("Year of data:"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Sort by:"), std::string::npos) << pages[0];
    for (size_t p = 0; p < pages.size(); p++) {
        const std::string &page = pages[p];
        EXPECT_NE(page.find("Fund Report"), std::string::npos) << "page " << p + 1;
        // The time of the job: "h:mmAM" or "h:mmPM".
        EXPECT_TRUE(page.find("AM") != std::string::npos || page.find("PM") != std::string::npos)
            << "page " << p + 1;
        EXPECT_NE(page.find("Obj"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(page.find("10Yr"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(page.find("Page " + std::to_string(p + 1)), std::string::npos)
            << "page " << p + 1;
    }
}

TEST_F(Program, SavingsProjectionRecalcSolvesTheEndingBalance) {
    int before = shown_windows();
    choose(769);
    TkWindow *w = tk_active_window();
    if (shown_windows() == before || !w || !item_of(w, PROJ_ID_INFLATION))
        GTEST_SKIP() << "the projection windows are not in the program yet";
    type_into(w, PROJ_ID_START, "10000");
    type_into(w, PROJ_ID_PERIODIC, "100");
    type_into(w, PROJ_ID_RATE, "7");
    type_into(w, PROJ_ID_PERIODS, "20");
    // Recalc comes on once four quantities are in: leaving the last field does it.
    QTest::keyClick(w->view, Qt::Key_Tab);
    ASSERT_TRUE(press(w, "Recalc"));
    form_set_current_for_tests(form_of_window(w));
    double end = 0;
    ASSERT_TRUE(form_get_value(PROJ_ID_END, &end));
    // 10,000 at 7% for 20 years is 38,697; the yearly 100 adds about 4,100 more.
    EXPECT_GT(end, 42000);
    EXPECT_LT(end, 43500);
    // The solved quantity's label is marked.
    EXPECT_EQ(item_text(w, PROJ_ID_LABEL_END).find('*') != std::string::npos, true)
        << item_text(w, PROJ_ID_LABEL_END);
}

// A rate that would have to exceed 100 % a month: the message, and the rate stays
// blank (not the bracket end) with Recalc on; the Table button says it again and
// opens nothing. Solved, the Table button opens the table of every month.
TEST_F(Program, FailedAnnuityLeavesTheRateBlankAndTheTableShowsEveryMonth) {
    choose(770);
    TkWindow *w = tk_active_window();
    ASSERT_NE(w, nullptr);
    QRadioButton *monthly = qobject_cast<QRadioButton *>(control_widget(w, PROJ_ID_MONTHLY));
    ASSERT_NE(monthly, nullptr);
    QTest::mouseClick(monthly, Qt::LeftButton, Qt::NoModifier, QPoint(6, monthly->height() / 2));
    type_into(w, PROJ_ID_START, "1000");
    type_into(w, PROJ_ID_PERIODIC, "1000");
    type_into(w, PROJ_ID_PERIODS, "10");
    type_into(w, PROJ_ID_END, "0");
    QTest::keyClick(w->view, Qt::Key_Tab);
    ASSERT_TRUE(press(w, "Recalc"));
    const std::string failed = "Cannot perform calculation:  Rate would exceed 100% a month.";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].find(failed), std::string::npos) << boxes.boxes[0];
    form_set_current_for_tests(form_of_window(w));
    double rate = 0;
    EXPECT_FALSE(form_get_value(PROJ_ID_RATE, &rate)) << rate;
    const int before = shown_windows();
    ASSERT_TRUE(press(w, "Table")); // Recalc is on, and so is Table: it says it again
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[1].find(failed), std::string::npos) << boxes.boxes[1];
    EXPECT_EQ(shown_windows(), before);
    boxes.boxes.clear();

    type_into(w, PROJ_ID_PERIODIC, "110");
    QTest::keyClick(w->view, Qt::Key_Tab);
    ASSERT_TRUE(press(w, "Table"));
    EXPECT_TRUE(boxes.boxes.empty());
    TkWindow *table = tk_active_window();
    ASSERT_NE(table, w);
    EXPECT_EQ(shown_windows(), before + 1);
    form_set_current_for_tests(form_of_window(table));
    const FormItem *list = item_of(table, PTAB_ID_LIST);
    ASSERT_NE(list, nullptr);
    // The header block, three column header lines and months 0 to 10.
    EXPECT_EQ(sl_count(list->list.entries), 14 + 11);
    EXPECT_EQ(std::string(sl_text(sl_at(list->list.entries, 14 + 10))).substr(0, 12),
              "     1    10");
}

TEST_F(Program, FundProjectionFromTheReportRecalculates) {
    TkWindow *report = open_fund_report();
    if (!report) GTEST_SKIP() << "the fund selection and report screens are not in the program yet";
    // Select the first fund with a click on its line, then Project.
    const FormItem *list = item_of(report, 100);
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(
        report->view, Qt::LeftButton, Qt::NoModifier,
        QPoint(list->r.left + 20, list->r.top + form_of_window(report)->row_height / 2));
    spin();
    ASSERT_TRUE(press(report, "Project"));
    TkWindow *proj = tk_active_window();
    ASSERT_NE(proj, nullptr);
    if (item_of(proj, PROJ_ID_LOAD) == nullptr)
        GTEST_SKIP() << "the fund projection is not in the program yet";
    // A term of 7 years: only terms of 1, 3, 5 and 10 years take the rate
    // from the fund's own return, so the typed rate stays.
    // The term goes in first: a changed term refigures the fund's costs and
    // leaves Recalc off until another quantity changes.
    type_into(proj, PROJ_ID_PERIODS, "7");
    type_into(proj, PROJ_ID_START, "5000");
    type_into(proj, PROJ_ID_PERIODIC, "0");
    type_into(proj, PROJ_ID_RATE, "8");
    QTest::keyClick(proj->view, Qt::Key_Tab);
    ASSERT_TRUE(press(proj, "Recalc"));
    form_set_current_for_tests(form_of_window(proj));
    double end = 0;
    ASSERT_TRUE(form_get_value(PROJ_ID_END, &end));
    // 5,000 at 8% for 7 years is 8,569 before the fund's load and expenses.
    EXPECT_GT(end, 5000);
    EXPECT_LE(end, 8570);
}

namespace {

// The note of the fund detail window as one text (its lines joined by " / ").
std::string note_text(TkWindow *w) {
    std::vector<std::string> lines;
    form_set_current_for_tests(form_of_window(w));
    StrList *l = nullptr;
    std::string out;
    if (form_get_value(DETAIL_ID_NOTE, &l)) {
        for (StrEntry *e = sl_first(l); e; e = sl_next(l, e))
            out += (out.empty() ? "" : " / ") + std::string(sl_text(e));
        sl_free(l);
    }
    return out;
}

TkWindow *front_titled(const char *prefix) {
    TkWindow *w = tk_active_window();
    return w && w->sub && w->sub->windowTitle().startsWith(prefix) ? w : nullptr;
}

std::vector<int> seen_events;
int record_events(int event, FormEvent *ev) {
    if (event != FE_REDRAWN && event != FE_ACTIVATE) seen_events.push_back(event);
    return event != FE_CANCEL;
}

} // namespace

TEST_F(Program, NoteTypedWithAccentsAndPastedLinesIsStoredInTheDatabase) {
    TkWindow *report = open_fund_report();
    if (!report) GTEST_SKIP() << "the fund selection and report screens are not in the program yet";
    ASSERT_TRUE(press(report, "Detail"));
    TkWindow *detail = front_titled("Fund Detail");
    ASSERT_NE(detail, nullptr);
    form_set_current_for_tests(form_of_window(detail));
    ASSERT_EQ(form_focus_id(), DETAIL_ID_NOTE);
    // Keys that carry accented letters (as a keyboard layout delivers them:
    // the key event's text), then an input method's composed text.
    for (QChar c : QString::fromUtf8("Très bien: été"))
        QTest::sendKeyEvent(QTest::Click, detail->view,
                            c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8(" — ça va"));
    QApplication::sendEvent(detail->view, &commit);
    spin();
    EXPECT_EQ(note_text(detail), "Très bien: été — ça va");
    // Lines pasted from the clipboard stay lines.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\nsecond line\r\nthird"));
    QTest::keyClick(detail->view, Qt::Key_V, Qt::ControlModifier);
    spin();
    EXPECT_EQ(note_text(detail), "Très bien: été — ça va / second line / third");
    QTest::keyClick(detail->view, Qt::Key_S, Qt::ControlModifier); // ~Save
    spin();
    QTest::keyClick(detail->view, Qt::Key_Escape);
    spin();
    // Opened again, the note comes from the database.
    ASSERT_TRUE(press(report, "Detail"));
    detail = front_titled("Fund Detail");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(note_text(detail), "Très bien: été — ça va / second line / third");
}

TEST_F(Program, ClipboardKeysKeepTheirPlatformMeaning) {
    seen_events.clear();
    TkWindow *w = form_open(FORM_SAVINGS, record_events, 0);
    ASSERT_NE(w, nullptr);
    spin();
    QClipboard *clip = QGuiApplication::clipboard();
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(w->view, k, m);
        spin();
    };
    auto typed = [&] {
        form_set_current_for_tests(form_of_window(w));
        return std::string(form_of_window(w)->edit.text);
    };
    QTest::keyClicks(w->view, "2500");
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier); // copies; once pressed ~Cancel
    EXPECT_EQ(clip->text().toStdString(), "2500");
    EXPECT_EQ(tk_active_window(), w);
    key(Qt::Key_End);
    key(Qt::Key_Left, Qt::ShiftModifier); // selects the last 0
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clip->text().toStdString(), "0");
    EXPECT_EQ(typed(), "250");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(typed(), "2500");
    key(Qt::Key_End);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(typed(), "25000");
    key(Qt::Key_Home);
    key(Qt::Key_Insert, Qt::ShiftModifier); // pastes too
    EXPECT_EQ(typed(), "025000");
    // Alt with a button's marked letter presses it where no menu owns the letter.
    seen_events.clear();
    key(Qt::Key_R, Qt::AltModifier); // ~Recalc
    ASSERT_FALSE(seen_events.empty());
    EXPECT_EQ(seen_events.back(), FORM_ID_ACCEPT);
    form_set_current_for_tests(form_of_window(w));
    double start = 0;
    ASSERT_TRUE(form_get_value(PROJ_ID_START, &start));
    EXPECT_DOUBLE_EQ(start, 25000);
    tk_window_close(w);
    spin();
    // In a report list Ctrl+C is Edit > Copy, and the menu says so.
    QAction *copy = nullptr;
    for (QAction *a : qt_state().actions)
        if (a->data().toInt() == 513) copy = a;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->text().endsWith("\tCtrl+C")) << copy->text().toStdString();
    TkWindow *report = open_fund_report();
    if (!report) GTEST_SKIP() << "the fund selection and report screens are not in the program yet";
    clip->setText("nothing");
    QTest::keyClick(report->view, Qt::Key_C, Qt::ControlModifier);
    spin();
    EXPECT_NE(clip->text().toStdString(), "nothing");
    EXPECT_EQ(tk_active_window(), report); // not closed by ~Close
}

TEST_F(Program, FocusedButtonHasQtsFocusFrame) {
    // The About box has no field: its first button has the focus from the start.
    TkWindow *about = tk_active_window();
    ASSERT_NE(about, nullptr);
    QWidget *first = control_widget(about, FORM_ID_ACCEPT);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), first);
    TkWindow *w = form_open(FORM_SAVINGS, keep_open, 0);
    ASSERT_NE(w, nullptr);
    spin();
    QTest::keyClick(w->view, Qt::Key_Tab); // the inflation group
    QTest::keyClick(w->view, Qt::Key_Tab); // Recalc
    spin();
    QWidget *recalc = control_widget(w, FORM_ID_ACCEPT);
    ASSERT_NE(recalc, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), recalc)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                        : "none");
    EXPECT_TRUE(recalc->window()->testAttribute(Qt::WA_KeyboardFocusChange));
    QTest::keyClick(w->view, Qt::Key_Tab); // Graph, Table, Cancel, then back to the fields
    QTest::keyClick(w->view, Qt::Key_Tab);
    QTest::keyClick(w->view, Qt::Key_Tab);
    QTest::keyClick(w->view, Qt::Key_Tab);
    spin();
    EXPECT_EQ(QApplication::focusWidget(), w->view);
    tk_window_close(w);
}

// A taller Fund Report shows more funds: its list gains the rows the frame
// gained, the buttons below move down with it, and made short again it is
// as designed.
TEST_F(Program, ResizedFundReportShowsMoreRows) {
    TkWindow *report = open_fund_report();
    ASSERT_NE(report, nullptr);
    Form *f = form_of_window(report);
    const FormItem *list = item_of(report, FUNDRPT_ID_LIST);
    ASSERT_NE(list, nullptr);
    QWidget *detail = control_widget(report, FUNDRPT_ID_DETAIL);
    ASSERT_NE(detail, nullptr);
    int rows = list->list.rows, width = report->width, height = report->height;
    int button_top = detail->y();
    ASSERT_GE(list->list.count, rows + 4);
    QSize frame = report->sub->size();
    struct {
        int extra_pixels, extra_rows;
    } cases[] = {{4 * f->row_height + f->row_height / 2, 4}, {f->row_height - 1, 0}, {0, 0}};
    for (auto c : cases) {
        report->sub->resize(frame + QSize(0, c.extra_pixels));
        spin();
        EXPECT_EQ(report->width, width) << c.extra_pixels;
        EXPECT_EQ(report->height, height + c.extra_pixels) << c.extra_pixels;
        EXPECT_EQ(list->list.rows, rows + c.extra_rows) << c.extra_pixels;
        EXPECT_EQ(detail->y(), button_top + c.extra_rows * f->row_height) << c.extra_pixels;
        EXPECT_TRUE(QRect(0, 0, report->width, report->height).contains(detail->geometry()));
        // The bar pages by the rows shown, and the last row shown is drawn.
        QScrollBar *bar = qobject_cast<QScrollBar *>(control_widget(report, FUNDRPT_ID_LIST));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->pageStep(), rows + c.extra_rows);
        TkRect r = list->r;
        int last = r.top + (rows + c.extra_rows) * f->row_height;
        bool ink = false;
        for (int x = r.left + 2 * f->col_width; x < r.left + 12 * f->col_width && !ink; x++)
            for (int y = last - f->row_height; y < last && !ink; y++)
                ink = pixel(report, x, y) != pixel(report, r.left + 2, last - 2);
        EXPECT_TRUE(ink) << c.extra_pixels;
    }
    // Maximised it shows as many as the work area holds.
    report->sub->showMaximized();
    spin();
    EXPECT_GT(list->list.rows, rows + 4);
}

// The graph window scales its picture: twice the size, twice the drawing.
TEST_F(Program, ResizedGraphScalesItsPicture) {
    choose(769);
    TkWindow *savings = tk_active_window();
    ASSERT_NE(savings, nullptr);
    type_into(savings, PROJ_ID_START, "10000");
    type_into(savings, PROJ_ID_PERIODIC, "100");
    type_into(savings, PROJ_ID_RATE, "7");
    type_into(savings, PROJ_ID_PERIODS, "20");
    QTest::keyClick(savings->view, Qt::Key_Tab);
    spin();
    ASSERT_TRUE(press(savings, "Recalc"));
    ASSERT_TRUE(press(savings, "Graph"));
    TkWindow *graph = tk_active_window();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(tk_window_kind(graph), TK_WINDOW_GRAPH);
    // What is drawn in other colours than the background's: its bounds.
    auto drawn = [](TkWindow *w) {
        QRect box;
        QRgb back = pixel(w, 1, 1);
        for (int y = 0; y < w->height; y++)
            for (int x = 0; x < w->width; x++)
                if (pixel(w, x, y) != back) box |= QRect(x, y, 1, 1);
        return box;
    };
    QRect before = drawn(graph);
    ASSERT_FALSE(before.isEmpty());
    int width = graph->width, height = graph->height;
    graph->sub->resize(graph->sub->size() + QSize(width, height));
    spin();
    ASSERT_EQ(graph->width, 2 * width);
    ASSERT_EQ(graph->height, 2 * height);
    QRect after = drawn(graph);
    EXPECT_NEAR(after.width(), 2 * before.width(), before.width() / 10);
    EXPECT_NEAR(after.height(), 2 * before.height(), before.height() / 10);
    EXPECT_NEAR(after.left(), 2 * before.left(), 8);
    // Made smaller than it opened, its text shrinks with it: a line of text
    // takes no more of the page than at first, so the axis title stays clear
    // of the legend below it.
    auto page_line = [](TkWindow *w) {
        GraphObject *g = (GraphObject *)tk_window_data(w);
        vg_bind(tk_window_canvas(w), &g->page);
        tk_select_font(tk_window_canvas(w), &g->font);
        int pitch = vg_line_pitch();
        vg_bind(nullptr, nullptr);
        return pitch;
    };
    graph->sub->resize(graph->sub->size() - QSize(width, height)); // back as it opened
    spin();
    int first = page_line(graph);
    for (int percent : {80, 60}) {
        graph->sub->resize(graph->sub->size() - QSize(graph->width, graph->height) +
                           QSize(width * percent / 100, height * percent / 100));
        spin();
        ASSERT_EQ(graph->height, height * percent / 100);
        EXPECT_LE(page_line(graph), first + 2) << percent;
    }
}

namespace {

bool near_colour(QRgb a, QColor b) {
    return abs(qGray(a) - qGray(b.rgb())) < 40;
}

// The pixels of a rectangle of a window's client area that pass a test.
int count_pixels(TkWindow *w, const TkRect &r, const std::function<bool(QRgb)> &test) {
    int n = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            n += test(pixel(w, x, y));
    return n;
}

} // namespace

// Forms draw in the application's palette, light or dark: the base behind
// everything, text in the text colour, a selected value highlighted under its
// characters only, an empty focused field with its caret and no block, right
// set values clear of their frame, and nothing left below a field it left.
TEST_F(Program, FormsDrawInThePalettesColours) {
    QPalette light = QApplication::palette(), dark = dark_palette();
    const struct {
        const char *which;
        QPalette pal;
    } cases[] = {{"light", light}, {"dark", dark}};
    for (const auto &c : cases) {
        const QPalette &pal = c.pal;
        const char *which = c.which;
        QApplication::setPalette(pal);
        choose(769);
        TkWindow *w = tk_active_window();
        ASSERT_NE(w, nullptr);
        QRgb base = pal.color(QPalette::Base).rgb() & 0xFFFFFF;
        QRgb highlight = pal.color(QPalette::Highlight).rgb() & 0xFFFFFF;
        EXPECT_EQ(pixel(w, 2, 2), base) << which;
        // The label's text in the text colour (light on dark).
        const FormItem *label = item_of(w, PROJ_ID_LABEL_START);
        ASSERT_NE(label, nullptr);
        EXPECT_GT(count_pixels(w, label->r,
                               [&](QRgb p) { return near_colour(p, pal.color(QPalette::Text)); }),
                  20)
            << which;
        // A check box's mark stands out from the base.
        QImage mark = control_widget(w, PROJ_ID_GROW_INFLATION)->grab().toImage();
        int outline = 0;
        for (int y = 0; y < mark.height(); y++)
            for (int x = 0; x < mark.width(); x++)
                outline += abs(qGray(mark.pixel(x, y)) - qGray(base)) > 40;
        EXPECT_GT(outline, 8) << which;
        // The first field has the focus, empty: no block, and the caret where typing starts.
        const FormItem *start = item_of(w, PROJ_ID_START);
        ASSERT_NE(start, nullptr);
        TkRect inside = {start->r.left + 2, start->r.top + 2, start->r.right - 2,
                         start->r.bottom - 2};
        EXPECT_EQ(count_pixels(w, inside, [&](QRgb p) { return p == highlight; }), 0) << which;
        EXPECT_TRUE(w->caret_on) << which;
        // Typing starts clear of the frame, and the typed text keeps clear of it.
        EXPECT_GE(w->caret_x, start->r.left + 3) << which;
        EXPECT_LE(w->caret_x, start->r.left + 8) << which;
        QTest::keyClicks(w->view, "10000");
        spin();
        int leftmost = -1;
        for (int x = start->r.right - 2; x > start->r.left + 1; x--)
            for (int y = inside.top; y < inside.bottom; y++)
                if (pixel(w, x, y) != base) leftmost = x;
        EXPECT_GE(leftmost, start->r.left + 3) << which;
        // Typed and left: "$10,000" set to the right, clear of the frame.
        QTest::keyClick(w->view, Qt::Key_Tab);
        spin();
        int rightmost = -1;
        for (int x = inside.left; x < start->r.right - 1; x++)
            for (int y = inside.top; y < inside.bottom; y++)
                if (pixel(w, x, y) != base) rightmost = x;
        EXPECT_GT(rightmost, 0) << which;
        EXPECT_LE(rightmost, start->r.right - 1 - 3) << which;
        // Focused again, its value is selected: highlighted under the text only.
        QTest::keyClick(w->view, Qt::Key_Backtab);
        spin();
        EXPECT_GT(count_pixels(w, inside, [&](QRgb p) { return p == highlight; }), 20) << which;
        TkRect left_part = {inside.left, inside.top, inside.left + 8, inside.bottom};
        EXPECT_EQ(count_pixels(w, left_part, [&](QRgb p) { return p == highlight; }), 0) << which;
        // Cleared, the row below the field holds nothing of the highlight.
        QTest::keyClick(w->view, Qt::Key_Delete);
        spin();
        EXPECT_EQ(item_text(w, PROJ_ID_START), "");
        TkRect below = {start->r.left, start->r.bottom, start->r.right, start->r.bottom + 1};
        EXPECT_EQ(count_pixels(w, below, [&](QRgb p) { return p != base; }), 0) << which;
        form_set_current_for_tests(form_of_window(w));
        form_set_modified(0);
        tk_window_close(w);
        spin();
    }
    QApplication::setPalette(light);
}

// The keyboard focus on a check box or a radio button is a ring in the
// highlight colour that stands out on a light palette and on a dark one.
TEST_F(Program, FocusedMarksShowARing) {
    QPalette light = QApplication::palette();
    const struct {
        const char *which;
        QPalette pal;
    } palettes[] = {{"light", light}, {"dark", dark_palette()}};
    for (const auto &p : palettes) {
        QApplication::setPalette(p.pal);
        QColor highlight = p.pal.color(QPalette::Highlight);
        const struct {
            int id;
            std::vector<Qt::Key> keys; // from the first field
        } marks[] = {{PROJ_ID_GROW_INFLATION, {Qt::Key_Tab, Qt::Key_Down}},
                     {PROJ_ID_MONTHLY, std::vector<Qt::Key>(5, Qt::Key_Down)}};
        for (const auto &m : marks) {
            TkWindow *w = form_open(FORM_SAVINGS, keep_open, 0);
            ASSERT_NE(w, nullptr);
            spin();
            QWidget *mark = control_widget(w, m.id);
            ASSERT_NE(mark, nullptr);
            int before = pixels_near(mark, highlight);
            for (Qt::Key k : m.keys)
                QTest::keyClick(w->view, k);
            spin();
            EXPECT_EQ(QApplication::focusWidget(), mark) << p.which << " " << m.id;
            EXPECT_GE(pixels_near(mark, highlight) - before, 30) << p.which << " " << m.id;
            tk_window_close(w);
            spin();
        }
    }
    QApplication::setPalette(light);
}

// The help viewer is read only: no caret, however its lines move.
TEST_F(Program, HelpViewerShowsNoCaret) {
    choose(1283);
    TkWindow *topics = window_titled("Help Topics");
    ASSERT_NE(topics, nullptr);
    ASSERT_TRUE(press(topics, "Help"));
    TkWindow *topic = tk_active_window();
    ASSERT_NE(topic, nullptr);
    ASSERT_NE(topic, topics);
    EXPECT_FALSE(topic->caret_on);
    QTest::keyClick(topic->view, Qt::Key_Down);
    QTest::keyClick(topic->view, Qt::Key_PageDown);
    spin();
    EXPECT_FALSE(topic->caret_on);
}
