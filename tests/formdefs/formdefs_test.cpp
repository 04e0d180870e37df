// Checks every form definition of the program in the string table: each loads,
// uses exactly the lines its index entry names, fits the 78 x 22 cells the
// runtime fits its font to, keeps every item inside its group and window
// without two items covering the same cells, and holds every id that
// forms/form_ids.h promises to the screens' code.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/testdir.h"
#include "forms/form.h"
#include "forms/form_ids.h"
#include "support/resources.h"

namespace {

// The limits bound the size of a form and, when the form has a fixed position, also its right and
// bottom edge.
const int kMaxColumns = 78;
const int kMaxRows = 22;
const int kOffscreen = 99; // items placed at row or column 99 only carry values

// Parameter of the FormDefinitions tests: the string-table number of a definition's index entry
// and the title the loaded form must carry.
struct Definition {
    int index;
    const char *title;
};

// Each entry runs once through every FormDefinitions test. An empty title also matches a form
// whose title is null. The index becomes the test's name, so it may appear here only once.
const Definition kDefinitions[] = {
    {FORM_SAVINGS, "Savings Projection"},
    {FORM_ANNUITY, "Annuity Projection"},
    {FORM_FUND_SELECTION, "Fund Selection"},
    {FORM_FUND_REPORT, "Fund Report"},
    {FORM_FAMILY_SELECTION, "Family Selection"},
    {FORM_FAMILY_REPORT, "Family Report"},
    {FORM_FUND_DETAIL, "Fund Detail"},
    {FORM_FUND_PROJECTION, "Fund Projection"},
    {FORM_SWITCH_WINDOW, ""},
    {FORM_RISK_INTRO, "Risk Analysis"},
    {FORM_INTERVIEW_1, "Interview Page 1"},
    {FORM_INTERVIEW_2, "Interview Page 2"},
    {FORM_INTERVIEW_3, "Interview Page 3"},
    {FORM_INTERVIEW_4, "Interview Page 4"},
    {FORM_INTERVIEW_5, "Interview Page 5"},
    {FORM_INTERVIEW_6, "Interview Page 6"},
    {FORM_INTERVIEW_SUMMARY, "Interview Summary"},
    {FORM_VIEW_START, "Getting Started"},
    {FORM_VIEW_ARTICLES, "Articles"},
    {FORM_VIEW_NEWS, "Newsletter"},
    {FORM_ABOUT, "About PVN"},
    {FORM_HELP_TOPICS, "Help Topics"},
    {FORM_HELP_TEXT, ""},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Definition. Without it a failure would print the raw bytes of the struct, pointer included.
void PrintTo(const Definition &d, std::ostream *os) {
    *os << "definition " << d.index;
}

// Lets FormPtr free the form on every way out of a test, including the early return of a failed
// ASSERT. unique_ptr does not call it for a null pointer.
struct FormDeleter {
    void operator()(Form *f) const { form_free(f); }
};
using FormPtr = std::unique_ptr<Form, FormDeleter>;

// The result is null when the form does not load, so callers assert on it before they look inside.
FormPtr load(int index) {
    return FormPtr(form_load(index));
}

// A rectangle of cells, right and bottom exclusive.
struct Cells {
    // With exclusive ends the width is x1 - x0 and the height y1 - y0, and neighbours share a
    // boundary value without sharing a cell.
    int x0, y0, x1, y1;
};

// Two rectangles overlap when their column ranges and their row ranges both cross. Columns 0 to 8
// and 8 to 16 only touch: 8 < 8 is false, so they do not count.
bool overlap(const Cells &a, const Cells &b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Prints the last covered cell instead of the exclusive end: x0 = 1 and x1 = 63 read as "columns
// 1..62".
std::string show(const Cells &c) {
    std::ostringstream s;
    s << "columns " << c.x0 << ".." << c.x1 - 1 << ", rows " << c.y0 << ".." << c.y1 - 1;
    return s.str();
}

// Counts the characters a label shows. The tilde only marks the mnemonic and takes no cell, so
// '~Recalc' has 7 characters but counts 6. A null label counts 0.
size_t label_length(const char *label) {
    size_t n = 0;
    for (const char *p = label ? label : ""; *p; ++p)
        if (*p != '~') ++n;
    return n;
}

// The cells an item covers on the screen, in form coordinates. A text covers
// its text as justified in its rectangle (its whole rectangle while it has no
// text, since the program fills those at run time); a check box or radio
// button covers its 4-column control and the label drawn to the right of it;
// every other kind covers its rectangle.
Cells drawn_cells(const FormGroup &g, const FormItem &it) {
    // Item positions are relative to their group. In the savings form an item at column 2, row 1
    // of the group at column 1, row 0 lands on column 3, row 1.
    int x = g.cx + it.cx, y = g.cy + it.cy;
    Cells c{x, y, x + it.cw, y + it.ch};
    // A text's own length decides its cells, not the declared width, so a text longer than its
    // rectangle shows up as too wide in the checks that follow.
    if (it.kind == 'T' && it.text && it.text[0]) {
        int n = (int)strlen(it.text);
        int left = x;
        if (it.justify == 'R')
            left = x + it.cw - n;
        else if (it.justify == 'C')
            left = x + (it.cw - n) / 2;
        // A right-justified or centred text longer than its rectangle would start left of it.
        // Pulled back to x, it runs over on the right only: 14 characters in 10 cells at x cover x
        // to x + 14.
        if (left < x) left = x;
        c.x0 = left;
        c.x1 = left + n;
    } else if (it.kind == 'C' || it.kind == 'R') {
        // The declared width is not used once there is a label: 'Annual' at column 26 ends before
        // 26 + 4 + 6 = 36. Without a label at most 4 cells count, so the savings check box at
        // column 58, declared 25 wide, ends at 62, just inside its group's frame.
        size_t n = label_length(it.btn.label);
        c.x1 = n ? x + 4 + (int)n : x + (it.cw < 4 ? it.cw : 4);
    }
    return c;
}

// One coordinate at 99 or above is enough. The item's position inside its group is tested, before
// the group's origin is added.
bool offscreen(const FormItem &it) {
    return it.cx >= kOffscreen || it.cy >= kOffscreen;
}

// The item kinds that must not be visible while placed off the screen. The caller combines this
// with IS_VISIBLE, since a hidden one may stay there as a mere holder of a value.
bool focusable_kind(const FormItem &it) {
    return it.kind == 'E' || it.kind == 'L' || it.kind == 'N';
}

// Searches groups and items in order and returns the first match, so a second item with the same
// id is never seen. The pointer belongs to the form and is valid only while the form lives; null
// means no such id.
const FormItem *find_item(const Form *f, int id) {
    for (int g = 0; g < f->group_count; ++g)
        for (int i = 0; i < f->groups[g].count; ++i)
            if (f->groups[g].items[i].id == id) return &f->groups[g].items[i];
    return nullptr;
}

// Number of lines the loaded form was read from: the header, each group line
// and each item line (replicated copies have no line of their own).
int lines_read(const Form *f) {
    // The header line is counted first. For the savings form the sum is 1, then 1 + 17 and 1 + 11
    // for the two large groups, then 2 for each of the four button groups: 39 lines.
    int n = 1;
    for (int g = 0; g < f->group_count; ++g) {
        const FormGroup &grp = f->groups[g];
        // The count includes the replicated copies, so dividing by repeat gives back the item
        // lines: 15 items repeated 5 times come from 3 lines. A repeat of 0 or less is taken as 1,
        // which also avoids a division by zero.
        n += 1 + grp.count / (grp.repeat > 0 ? grp.repeat : 1);
    }
    return n;
}

// Has no state of its own; each test loads a fresh form for its parameter.
class FormDefinitions : public ::testing::TestWithParam<Definition> {};

// The index entry is a string of two numbers, the first and last line of the definition, such as
// "1200 1238". The test reads it on its own and compares that range with what the loader made of
// it.
TEST_P(FormDefinitions, LoadsFromItsWholeRange) {
    const Definition d = GetParam();
    const char *entry = res_string(d.index);
    ASSERT_NE(entry, nullptr);
    int first = 0, last = 0;
    // Both numbers must be read, otherwise the range compared further down would be meaningless;
    // the assertion therefore ends the test here.
    ASSERT_EQ(sscanf(entry, "%d %d", &first, &last), 2) << entry;

    FormPtr f = load(d.index);
    ASSERT_NE(f, nullptr) << "form_status " << form_status;
    // A non-null form is not enough: the load must also leave the status at 0.
    EXPECT_EQ(form_status, 0);
    // EXPECT_STREQ tells a null pointer from an empty string, so a missing title is turned into ""
    // first.
    EXPECT_STREQ(f->title ? f->title : "", d.title);
    EXPECT_EQ(f->index_id, d.index);
    // Every line of the range is part of the definition: nothing is left
    // unread after the last item, and no declared item is missing.
    EXPECT_EQ(lines_read(f.get()), last - first + 1);
    // lines_read works from the counts alone and would not notice an item that was counted but
    // never filled in. A kind of 0 gives such an item away.
    for (int g = 0; g < f->group_count; ++g)
        for (int i = 0; i < f->groups[g].count; ++i)
            EXPECT_NE(f->groups[g].items[i].kind, 0) << "group " << g << " item " << i;
}

TEST_P(FormDefinitions, FitsTheScreenWithoutOverlaps) {
    const Definition d = GetParam();
    FormPtr f = load(d.index);
    ASSERT_NE(f, nullptr);
    EXPECT_LE(f->columns, kMaxColumns);
    EXPECT_LE(f->rows, kMaxRows);
    // The value -1 names no fixed column, so there is no right edge to check. The savings form,
    // for one, has -1 for both coordinates.
    if (f->left != -1) {
        EXPECT_LE(f->left + f->columns, kMaxColumns);
    }
    if (f->top != -1) {
        EXPECT_LE(f->top + f->rows, kMaxRows);
    }

    // Keeps the computed cells beside the item for the failure message. The item pointer is
    // borrowed from f, which lives until the end of the test.
    struct Placed {
        Cells c;
        const FormItem *item;
    };
    std::vector<Placed> placed;
    for (int g = 0; g < f->group_count; ++g) {
        const FormGroup &grp = f->groups[g];
        Cells box{grp.cx, grp.cy, grp.cx + grp.cw, grp.cy + grp.ch};
        // The ends are exclusive, so a group may reach exactly to the form's edge. The second
        // savings group covers columns 1 to 62 and rows 11 to 15 of a form 64 by 19.
        EXPECT_TRUE(box.x0 >= 0 && box.y0 >= 0 && box.x1 <= f->columns && box.y1 <= f->rows)
            << "group " << g << " at " << show(box);
        // A frame is drawn through the outer cells of a bordered group.
        Cells inner = box;
        // The frame takes one cell on each side: a bordered group from column 1 to 63, end
        // exclusive, leaves 2 to 62 for its items.
        if (grp.border) inner = Cells{box.x0 + 1, box.y0 + 1, box.x1 - 1, box.y1 - 1};
        for (int i = 0; i < grp.count; ++i) {
            const FormItem &it = grp.items[i];
            // These items lie outside their group on purpose, and several share position 99, 99,
            // so they are left out of both the bounds check and the overlap check.
            if (offscreen(it)) {
                EXPECT_FALSE(focusable_kind(it) && (it.state & IS_VISIBLE))
                    << "item " << it.id << " can take the focus outside the window";
                continue;
            }
            // Hidden items are held to the group's bounds as well, since they may be shown later
            // at the same place.
            Cells c = drawn_cells(grp, it);
            EXPECT_TRUE(c.x0 >= inner.x0 && c.y0 >= inner.y0 && c.x1 <= inner.x1 &&
                        c.y1 <= inner.y1)
                << "item " << it.id << " (" << it.kind << ") at " << show(c) << " outside group "
                << g << " (" << show(inner) << ")";
            // drawn_cells gives a button its declared rectangle whatever its label, so a label too
            // long for it has to be caught here.
            if (it.kind == 'B') {
                EXPECT_LE(label_length(it.btn.label), (size_t)it.cw) << "button " << it.id;
            }
            // Only items visible in the definition are compared with each other; hidden ones may
            // share cells with them.
            if (it.state & IS_VISIBLE) placed.push_back({c, &it});
        }
    }
    // Compares items across all groups, each pair once. Starting b after a keeps an item from
    // being compared with itself.
    for (size_t a = 0; a < placed.size(); ++a)
        for (size_t b = a + 1; b < placed.size(); ++b)
            EXPECT_FALSE(overlap(placed[a].c, placed[b].c))
                << "items " << placed[a].item->id << " (" << placed[a].item->kind << ", "
                << show(placed[a].c) << ") and " << placed[b].item->id << " ("
                << placed[b].item->kind << ", " << show(placed[b].c) << ")";
}

// A topic must equal a whole line of the list, character for character. Mnemonics are compared
// over the whole form rather than per group, because all its groups are in one window.
TEST_P(FormDefinitions, MnemonicsAreUniqueAndHelpTopicsListed) {
    const Definition d = GetParam();
    FormPtr f = load(d.index);
    ASSERT_NE(f, nullptr);
    std::set<std::string> listed;
    std::istringstream topics(read_file(source_dir() + "/docs/HELP_TOPICS.md"));
    for (std::string line; std::getline(topics, line);)
        if (!line.empty()) listed.insert(line);
    // A null topic means that no help is named and passes. An empty one fails, since blank lines
    // are not put into the list.
    auto check_topic = [&](const char *topic) {
        if (topic) {
            EXPECT_TRUE(listed.count(topic)) << "help topic '" << topic << "' not listed";
        }
    };
    check_topic(f->help);
    // Declared outside the group loop so that two buttons in different groups cannot share a
    // letter.
    std::set<char> seen;
    for (int g = 0; g < f->group_count; ++g) {
        const FormGroup &grp = f->groups[g];
        check_topic(grp.help);
        for (int i = 0; i < grp.count; ++i) {
            const FormItem &it = grp.items[i];
            check_topic(it.help);
            if ((it.kind == 'B' || it.kind == 'C' || it.kind == 'R') && it.btn.label) {
                const char *t = strchr(it.btn.label, '~');
                // A label without a tilde, or with nothing after its first one, has no mnemonic to
                // check.
                if (!t || !t[1]) continue;
                // Case is ignored, so '~Recalc' and '~report' would clash on r. The cast is needed
                // because tolower is undefined for negative char values.
                char m = (char)tolower((unsigned char)t[1]);
                // insert reports false in second when the letter is already in the set.
                EXPECT_TRUE(seen.insert(m).second) << "mnemonic " << m << " used twice";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Program, FormDefinitions, ::testing::ValuesIn(kDefinitions),
                         [](const ::testing::TestParamInfo<Definition> &info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores, which the plain index number satisfies.
                             return std::to_string(info.param.index);
                         });

// The ids the screens' code reads and sets, per definition.
struct IdSet {
    // Pairs a definition with ids that must all be found in it. Ids the definition has beyond
    // these are not reported.
    int index;
    std::vector<int> ids;
};

// Six single ids, then five for each criteria row. The row ids are computed as base + step * row +
// control, with rows counted from 0, so the form has to number its rows by the same rule.
std::vector<int> fund_selection_ids() {
    std::vector<int> ids = {FUNDSEL_ID_REPORT,   FUNDSEL_ID_CANCEL, FUNDSEL_ID_OBJECTIVES,
                            FUNDSEL_ID_FAMILIES, FUNDSEL_ID_SORT,   FUNDSEL_ID_UNUSED};
    for (int r = 0; r < FUNDSEL_ROWS; ++r)
        for (int k : {FUNDSEL_ID_OP_GREATER, FUNDSEL_ID_OP_EQUAL, FUNDSEL_ID_OP_LESS,
                      FUNDSEL_ID_VALUE, FUNDSEL_ID_SHOW_NA})
            ids.push_back(FUNDSEL_ID_ROW + FUNDSEL_ID_ROW_STEP * r + k);
    return ids;
}

// Both ends are included: range(3, 5) gives 3, 4, 5. If first is greater than last the result is
// empty and nothing would be checked.
std::vector<int> range(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

// Joins id lists for the table below. The left list is taken by value, so a shared list such as
// kProjectionIds stays unchanged. Both operands are std types, so the operator is found only from
// inside this namespace.
std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Fields common to the savings, annuity and fund projection forms. An id belongs here only if all
// three have it.
const std::vector<int> kProjectionIds = {
    PROJ_ID_RECALC,        PROJ_ID_CANCEL,         PROJ_ID_START,
    PROJ_ID_PERIODIC,      PROJ_ID_RATE,           PROJ_ID_PERIODS,
    PROJ_ID_END,           PROJ_ID_ANNUAL,         PROJ_ID_MONTHLY,
    PROJ_ID_LABEL_START,   PROJ_ID_LABEL_PERIODIC, PROJ_ID_LABEL_RATE,
    PROJ_ID_LABEL_PERIODS, PROJ_ID_LABEL_END,      PROJ_ID_PERIOD_CAPTION,
    PROJ_ID_PROMPT,        PROJ_ID_GRAPH,          PROJ_ID_FMT_PERIODIC,
    PROJ_ID_FMT_PERIODS,   PROJ_ID_YEARS,          PROJ_ID_MONTHS,
    PROJ_ID_SOLVE_FOR};
// Required in the savings and annuity forms and forbidden in the fund projection, so this list
// must not share an id with kProjectionIds.
const std::vector<int> kInflationIds = {
    PROJ_ID_INFLATION,       PROJ_ID_GROW_INFLATION, PROJ_ID_DEFLATE_END,
    PROJ_ID_LABEL_INFLATION, PROJ_ID_LABEL_GROW,     PROJ_ID_LABEL_DEFLATE,
    PROJ_ID_FIRST_PERIOD,    PROJ_ID_INFLATION_ADJ,  PROJ_ID_FMT_END};
// The counterpart of kInflationIds: required in the fund projection and forbidden in the other
// two.
const std::vector<int> kFundCostIds = {PROJ_ID_LOAD,           PROJ_ID_EXPENSES,
                                       PROJ_ID_TOTAL_COST,     PROJ_ID_LABEL_LOAD,
                                       PROJ_ID_LABEL_EXPENSES, PROJ_ID_LABEL_TOTAL_COST};
// Required on each of the six interview pages, including the two hidden fields that hold the
// neighbouring pages.
const std::vector<int> kPageIds = {RISK_ID_NEXT, RISK_ID_PREVIOUS, RISK_ID_CANCEL,
                                   RISK_ID_NEXT_PAGE, RISK_ID_PREV_PAGE};

// The table is built on the first call, from inside a test, when the lists above are already
// initialised, and is then reused.
const std::vector<IdSet> &id_sets() {
    static const std::vector<IdSet> sets = {
        {FORM_SAVINGS, kProjectionIds + kInflationIds},
        {FORM_ANNUITY, kProjectionIds + kInflationIds},
        {FORM_FUND_PROJECTION, kProjectionIds + kFundCostIds},
        {FORM_FUND_SELECTION, fund_selection_ids()},
        {FORM_FUND_REPORT,
         std::vector<int>{FUNDRPT_ID_CANCEL, FUNDRPT_ID_LIST, FUNDRPT_ID_COUNT, FUNDRPT_ID_HEADING,
                          FUNDRPT_ID_HEADING_FMT, FUNDRPT_ID_DETAIL, FUNDRPT_ID_PROJECT,
                          FUNDRPT_ID_SORT} +
             range(FUNDRPT_ID_TITLE_FIRST, FUNDRPT_ID_TITLE_LAST)},
        {FORM_FAMILY_SELECTION, std::vector<int>{FAMSEL_ID_REPORT,
                                                 FAMSEL_ID_CANCEL,
                                                 FAMSEL_ID_RETURN_5Y,
                                                 FAMSEL_ID_LOAD,
                                                 FAMSEL_ID_EXPENSES,
                                                 FAMSEL_ID_MIN_INVEST,
                                                 FAMSEL_ID_OBJECTIVES,
                                                 FAMSEL_ID_BANK_WITHDRAWALS,
                                                 FAMSEL_ID_TELEPHONE_TRANSFERS,
                                                 FAMSEL_ID_MONTHLY_PAYOUTS,
                                                 FAMSEL_ID_DISCOUNT_BROKERAGE,
                                                 FAMSEL_ID_IRA,
                                                 FAMSEL_ID_SEP_IRA,
                                                 FAMSEL_ID_SAR_SEP,
                                                 FAMSEL_ID_403B,
                                                 FAMSEL_ID_401K,
                                                 FAMSEL_ID_KEOGH,
                                                 FAMSEL_ID_PROFIT_SHARING,
                                                 FAMSEL_ID_GIFT_TRUST,
                                                 FAMSEL_ID_VARIABLE_ANNUITY} +
                                    range(FAMSEL_ID_FLAG_FIRST, FAMSEL_ID_FLAG_LAST)},
        {FORM_FAMILY_REPORT,
         {FAMRPT_ID_CANCEL, FAMRPT_ID_LIST, FAMRPT_ID_COUNT, FAMRPT_ID_HEADING,
          FAMRPT_ID_HEADING_FMT, FAMRPT_ID_LIST_FUNDS, FAMRPT_ID_FAMILY_DETAIL, FAMRPT_ID_SORT}},
        {FORM_FUND_DETAIL,
         std::vector<int>{DETAIL_ID_SAVE,      DETAIL_ID_CANCEL,     DETAIL_ID_NAME,
                          DETAIL_ID_FAMILY,    DETAIL_ID_PHONE,      DETAIL_ID_OBJECTIVE,
                          DETAIL_ID_DIVIDENDS, DETAIL_ID_SIZE,       DETAIL_ID_MIN_INVEST,
                          DETAIL_ID_LOAD,      DETAIL_ID_EXPENSES,   DETAIL_ID_CASH,
                          DETAIL_ID_STOCK,     DETAIL_ID_BOND,       DETAIL_ID_MATURITY,
                          DETAIL_ID_YEAR,      DETAIL_ID_YIELD,      DETAIL_ID_RETURN_1Y,
                          DETAIL_ID_RETURN_3Y, DETAIL_ID_RETURN_5Y,  DETAIL_ID_RETURN_10Y,
                          DETAIL_ID_BULL,      DETAIL_ID_BEAR,       DETAIL_ID_LABEL_YEAR,
                          DETAIL_ID_NOTE,      DETAIL_ID_LABEL_NOTE, DETAIL_ID_TITLE_FMT,
                          DETAIL_ID_NAME_FMT,  DETAIL_ID_YEAR_FMT,   DETAIL_ID_FAMILY_BUTTON,
                          DETAIL_ID_NEXT,      DETAIL_ID_PREVIOUS} +
             range(DETAIL_ID_PCTILE_FIRST, DETAIL_ID_PCTILE_LAST) +
             range(DETAIL_ID_LABEL_NAME, DETAIL_ID_LABEL_MATURITY) +
             range(DETAIL_ID_LABEL_ROW_BASE + 1, DETAIL_ID_LABEL_ROW_BASE + 7)},
        {FORM_SWITCH_WINDOW, {SWITCH_ID_OK, SWITCH_ID_CANCEL, SWITCH_ID_LIST, SWITCH_ID_CAPTION}},
        {FORM_RISK_INTRO, {RISK_ID_INTERVIEW, RISK_ID_SUMMARY, RISK_ID_CANCEL}},
        {FORM_INTERVIEW_1, kPageIds + std::vector<int>{RISK_ID_AGE, RISK_ID_HORIZON}},
        {FORM_INTERVIEW_2, kPageIds + std::vector<int>{RISK_ID_CHOICE}},
        {FORM_INTERVIEW_3, kPageIds + std::vector<int>{RISK_ID_WEIGHT}},
        {FORM_INTERVIEW_4, kPageIds + std::vector<int>{RISK_ID_SCREENING}},
        {FORM_INTERVIEW_5,
         kPageIds + std::vector<int>{RISK_ID_EXCLUDE_SECTOR, RISK_ID_EXCLUDE_INTERNATIONAL}},
        {FORM_INTERVIEW_6, kPageIds + std::vector<int>{RISK_ID_PERIOD}},
        {FORM_INTERVIEW_SUMMARY,
         std::vector<int>{RISK_ID_REPORT, RISK_ID_INTERVIEW, RISK_ID_CANCEL, RISK_ID_PROFILE} +
             range(RISK_ID_AGE, RISK_ID_PERIOD)},
        {FORM_VIEW_START, {VIEW_ID_CANCEL, VIEW_ID_PRINT, VIEW_ID_LIST}},
        {FORM_VIEW_ARTICLES, {VIEW_ID_CANCEL, VIEW_ID_PRINT, VIEW_ID_LIST}},
        {FORM_VIEW_NEWS, {VIEW_ID_CANCEL, VIEW_ID_PRINT, VIEW_ID_LIST}},
        {FORM_ABOUT,
         {ABOUT_ID_GETTING_STARTED, ABOUT_ID_CANCEL, ABOUT_ID_DATA_YEAR, ABOUT_ID_MEMORY,
          ABOUT_ID_VERSION}},
        {FORM_HELP_TOPICS, {HELP_ID_SHOW, HELP_ID_CANCEL, HELP_ID_LIST}},
        {FORM_HELP_TEXT,
         {HELP_ID_TOPICS, HELP_ID_CANCEL, HELP_ID_LIST, HELP_ID_NEXT, HELP_ID_PREV}},
    };
    return sets;
}

// A form that does not load ends the test, while a missing id is only recorded, so one run lists
// all missing ids of the forms it reaches.
TEST(FormIds, EveryNamedIdExistsInItsDefinition) {
    for (const IdSet &s : id_sets()) {
        FormPtr f = load(s.index);
        ASSERT_NE(f, nullptr) << s.index;
        for (int id : s.ids)
            EXPECT_NE(find_item(f.get(), id), nullptr) << "definition " << s.index << " id " << id;
    }
}

// Checks the reverse of the test above: cost fields must be absent from the savings and annuity
// forms, and inflation fields from the fund projection.
TEST(FormIds, ProjectionKindsHaveOnlyTheirOwnCostFields) {
    for (int index : {FORM_SAVINGS, FORM_ANNUITY}) {
        FormPtr f = load(index);
        ASSERT_NE(f, nullptr);
        for (int id : kFundCostIds)
            EXPECT_EQ(find_item(f.get(), id), nullptr) << index << " " << id;
    }
    FormPtr f = load(FORM_FUND_PROJECTION);
    ASSERT_NE(f, nullptr);
    for (int id : kInflationIds)
        EXPECT_EQ(find_item(f.get(), id), nullptr) << id;
}

// The hidden fields 200 and 201 of each interview page name the next and the
// previous page: the introduction, pages 1 to 6, then the summary.
TEST(FormIds, InterviewPagesChainInOrder) {
    // The order of this array is the expected page order; each page's neighbours here are the
    // values its hidden fields must hold.
    const int chain[] = {FORM_RISK_INTRO,  FORM_INTERVIEW_1,      FORM_INTERVIEW_2,
                         FORM_INTERVIEW_3, FORM_INTERVIEW_4,      FORM_INTERVIEW_5,
                         FORM_INTERVIEW_6, FORM_INTERVIEW_SUMMARY};
    // Runs over k = 1 to 6 of the 8 entries. The introduction and the summary are skipped because
    // each lacks a neighbour on one side.
    for (int k = 1; k + 1 < (int)(sizeof chain / sizeof chain[0]); ++k) {
        FormPtr f = load(chain[k]);
        ASSERT_NE(f, nullptr);
        const FormItem *next = find_item(f.get(), RISK_ID_NEXT_PAGE);
        const FormItem *prev = find_item(f.get(), RISK_ID_PREV_PAGE);
        ASSERT_TRUE(next && prev) << chain[k];
        // An empty field would hold no page number, so this is checked before the value is
        // compared.
        EXPECT_FALSE(next->state & IS_EMPTY);
        EXPECT_FALSE(next->state & IS_VISIBLE);
        // The stored number is the definition index of the page: the first interview page must
        // hold FORM_INTERVIEW_2 here and FORM_RISK_INTRO as its previous page.
        EXPECT_EQ(next->edit.value.i, chain[k + 1]) << chain[k];
        EXPECT_EQ(prev->edit.value.i, chain[k - 1]) << chain[k];
    }
}

// The savings projection definition is the one every projection window is
// modelled on; its lines stay exactly as the screens' code was written for.
TEST(FormDefinitionText, SavingsProjectionLines) {
    // The fifth number of a group line is its item count: 17 is followed by 17 item lines. Adding
    // a line therefore also changes that count, the range in the index entry and the loop's limit
    // below.
    const char *lines[] = {
        "I -1 -1 64 19 'Savings Projection' 6 ? 'Savings Projection (Projection)'",
        "G 1 0 62 11 17 B",
        "T 158 2 1 60 1 'Enter four of the following fields to calculate the fifth:'",
        "T 150 1 3 45 1 ' Starting Balance'",
        "E 100 47 3 13 1 F 9 F ',$'",
        "T 502 99 99 25 1 ' %s Investment %s'",
        "T 151 1 4 45 1 ''",
        "E 101 47 4 13 1 F 9 F ',$'",
        "T 152 1 5 45 1 ' Annual Rate of Return'",
        "E 102 47 5 13 1 F 9 P 3 F '%'",
        "T 153 1 6 45 1 ''",
        "T 503 99 99 25 1 ' Number of %s'",
        "E 103 53 6 7 1 F 5",
        "T 602 99 99 25 1 ' Ending Balance %s'",
        "T 154 1 7 45 1 ''",
        "E 104 47 7 13 1 F 9 F ',$'",
        "T 155 2 9 45 1 'Investment period:'",
        "R 110 25 9 15 1 'Annual'",
        "R 111 42 9 15 1 'Monthly'",
        "G 1 11 62 5 11 B",
        "T 250 1 1 40 1 ' Inflation Rate'",
        "E 200 47 1 13 1 F 9 P 3 F '%'",
        "T 251 1 2 40 1 ' Increase Investment with Inflation'",
        "C 201 57 2 25 1 ''",
        "T 252 1 3 40 1 ' Adjust Ending Balance for Inflation'",
        "C 202 57 3 25 1 ''",
        "T 501 99 99 25 1 '(First Period)' H",
        "T 504 99 99 25 1 'Years' H",
        "T 505 99 99 25 1 'Months' H",
        "T 601 99 99 25 1 '(Inflation Adjusted)' H",
        "E 700 99 99 10 1 I 3 H V -1",
        "G 6 17 8 1 1",
        "B 1 0 0 8 1 '~Recalc'",
        "G 20 17 8 1 1",
        "B 401 0 0 8 1 '~Graph '",
        "G 34 17 8 1 1",
        "B 402 0 0 8 1 '~Table '",
        "G 48 17 8 1 1",
        "B 2 0 0 8 1 '~Cancel'",
    };
    // The loop takes its line numbers from this range, so a moved definition stops the test here
    // instead of failing on each line.
    ASSERT_STREQ(res_string(FORM_SAVINGS), "1200 1238");
    // 39 is 1238 - 1200 + 1 and must equal the number of strings in the array. The comparison is
    // exact, down to the blank at the end of '~Graph '.
    for (int k = 0; k < 39; ++k)
        EXPECT_STREQ(res_string(1200 + k), lines[k]) << 1200 + k;
}

// The game-show question of the second interview page, choice by choice.
TEST(FormDefinitionText, GameShowChoices) {
    // The two leading blanks are part of each text, as the comparison is exact.
    const char *choices[] = {
        "  (1) Take Your $4,000 Appearance Fee Next Year and Go Home",
        "  (2) Flip for Winning $10,000 or Getting $0",
        "  (3) Flip for Winning $15,000 or Losing $3,000",
        "  (4) Flip for Winning $25,000 or Losing $10,000",
        "  (5) Flip for Winning $50,000 or Losing $25,000",
    };
    FormPtr f = load(FORM_INTERVIEW_2);
    ASSERT_NE(f, nullptr);
    // Copied into std::string so that the comparison with a choice below is by content, not by
    // pointer.
    std::vector<std::string> texts;
    for (int g = 0; g < f->group_count; ++g)
        for (int i = 0; i < f->groups[g].count; ++i)
            if (f->groups[g].items[i].kind == 'T' && f->groups[g].items[i].text)
                texts.push_back(f->groups[g].items[i].text);
    // Never goes back, which is what checks the order: each choice is looked for from where the
    // one before it was found. Other texts in between are passed over.
    size_t at = 0;
    for (const char *c : choices) {
        while (at < texts.size() && texts[at] != c)
            ++at;
        // After a missing choice the position stays at the end and the later ones fail too, so the
        // first message names the one to look at.
        EXPECT_LT(at, texts.size()) << "missing or out of order: " << c;
    }
}

} // namespace
