// Form definition indexes and item ids of the program's screens.
//
// The definitions themselves live in the string table (resources/forms_*.txt);
// the numbers here are the ones the screens' code and the definitions share.
// Ids 1 and 2 are the accepting and cancelling buttons of every form, 999 is
// used for labels nobody addresses.
#pragma once

#include <cstdint>

// Definition indexes (string ids of the index entries).
enum : std::int16_t {
    FORM_SAVINGS = 1000,
    FORM_ANNUITY = 1002,
    FORM_FUND_SELECTION = 1004,
    FORM_FUND_REPORT = 1006,
    FORM_FAMILY_SELECTION = 1008,
    FORM_FAMILY_REPORT = 1010,
    FORM_FUND_DETAIL = 1016,
    FORM_FUND_PROJECTION = 1018,
    FORM_PROJECTION_TABLE = 1020,
    FORM_SWITCH_WINDOW = 1022,
    FORM_RISK_INTRO = 1024,
    FORM_INTERVIEW_1 = 1026, // pages 1..6 are 1026, 1028, ... 1036
    FORM_INTERVIEW_2 = 1028,
    FORM_INTERVIEW_3 = 1030,
    FORM_INTERVIEW_4 = 1032,
    FORM_INTERVIEW_5 = 1034,
    FORM_INTERVIEW_6 = 1036,
    FORM_INTERVIEW_SUMMARY = 1038,
    FORM_VIEW_START = 1040,
    FORM_VIEW_ARTICLES = 1042,
    FORM_VIEW_NEWS = 1044,
    FORM_ABOUT = 1046,
    FORM_HELP_TOPICS = 10150,
    FORM_HELP_TEXT = 10200,
};

// Ids shared by every form.
enum : std::int16_t {
    FID_OK = 1,
    FID_CANCEL = 2,
    FID_LABEL = 999,
};

// Projection windows (savings, annuity and fund projection).
enum : std::int16_t {
    PROJ_ID_RECALC = 1,
    PROJ_ID_CANCEL = 2,
    PROJ_ID_START = 100,       // starting balance / initial investment
    PROJ_ID_PERIODIC = 101,    // periodic investment or income
    PROJ_ID_RATE = 102,        // annual rate of return, percent
    PROJ_ID_PERIODS = 103,     // number of periods
    PROJ_ID_END = 104,         // ending balance
    PROJ_ID_ANNUAL = 110,      // radio: annual periods
    PROJ_ID_MONTHLY = 111,     // radio: monthly periods
    PROJ_ID_LABEL_START = 150, // labels of 100..104 are 150..154
    PROJ_ID_LABEL_PERIODIC = 151,
    PROJ_ID_LABEL_RATE = 152,
    PROJ_ID_LABEL_PERIODS = 153,
    PROJ_ID_LABEL_END = 154,
    PROJ_ID_PERIOD_CAPTION = 155,
    PROJ_ID_PROMPT = 158,
    PROJ_ID_INFLATION = 200,      // savings and annuity only
    PROJ_ID_GROW_INFLATION = 201, // check box, savings and annuity only
    PROJ_ID_DEFLATE_END = 202,    // check box, savings and annuity only
    PROJ_ID_LABEL_INFLATION = 250,
    PROJ_ID_LABEL_GROW = 251,
    PROJ_ID_LABEL_DEFLATE = 252,
    PROJ_ID_LOAD = 300,       // fund projection only
    PROJ_ID_EXPENSES = 301,   // fund projection only
    PROJ_ID_TOTAL_COST = 302, // fund projection only, read-only
    PROJ_ID_LABEL_LOAD = 350,
    PROJ_ID_LABEL_EXPENSES = 351,
    PROJ_ID_LABEL_TOTAL_COST = 352,
    PROJ_ID_GRAPH = 401,
    PROJ_ID_TABLE = 402,         // opens the table of every period
    PROJ_ID_FIRST_PERIOD = 501,  // hidden text "(First Period)", savings and annuity
    PROJ_ID_FMT_PERIODIC = 502,  // label format of 151
    PROJ_ID_FMT_PERIODS = 503,   // label format of 153
    PROJ_ID_YEARS = 504,         // hidden text "Years"
    PROJ_ID_MONTHS = 505,        // hidden text "Months"
    PROJ_ID_INFLATION_ADJ = 601, // hidden text "(Inflation Adjusted)", savings and annuity
    PROJ_ID_FMT_END = 602,       // label format of 154, savings and annuity
    PROJ_ID_SOLVE_FOR = 700,     // hidden integer: index of the solved quantity
};

// Fund selection window. Row r (0..7, the measures 1-, 3-, 5- and 10-year
// return, yield, load, expenses, minimum investment) has the radio buttons
// '>' '=' '<' at FUNDSEL_ID_ROW + 10r + 0..2, its value field at + 3 and its
// "Show If N/A?" check box at + 4.
enum : std::int16_t {
    FUNDSEL_ID_REPORT = 1,
    FUNDSEL_ID_CANCEL = 2,
    FUNDSEL_ID_OBJECTIVES = 100, // list of the 23 objectives, several selections
    FUNDSEL_ID_ROW = 300,
    FUNDSEL_ID_ROW_STEP = 10,
    FUNDSEL_ID_OP_GREATER = 0, // offsets within a row
    FUNDSEL_ID_OP_EQUAL = 1,
    FUNDSEL_ID_OP_LESS = 2,
    FUNDSEL_ID_VALUE = 3,
    FUNDSEL_ID_SHOW_NA = 4,
    FUNDSEL_ROWS = 8,
    FUNDSEL_ID_FAMILIES = 400, // list of the family names, several selections
    FUNDSEL_ID_SORT = 402,
    FUNDSEL_ID_UNUSED = 500, // hidden number field
};

// Fund report window.
enum : std::int16_t {
    FUNDRPT_ID_CANCEL = 2,
    FUNDRPT_ID_LIST = 100,        // one line per fund
    FUNDRPT_ID_TITLE_FIRST = 102, // column titles 102..109
    FUNDRPT_ID_TITLE_LAST = 109,
    FUNDRPT_ID_COUNT = 200,       // "Funds (%d found)", formatted from its own text
    FUNDRPT_ID_HEADING = 201,     // year of data and sort name
    FUNDRPT_ID_HEADING_FMT = 251, // hidden "Data for %d sorted by %s"
    FUNDRPT_ID_DETAIL = 400,
    FUNDRPT_ID_PROJECT = 401,
    FUNDRPT_ID_SORT = 402,
};

// Family selection window.
enum : std::int16_t {
    FAMSEL_ID_REPORT = 1,
    FAMSEL_ID_CANCEL = 2,
    FAMSEL_ID_FLAG_FIRST = 100, // check boxes 100..112 are flags 0..12:
    FAMSEL_ID_FLAG_LAST = 112,  // services 100..103, account types 104..112
    FAMSEL_ID_BANK_WITHDRAWALS = 100,
    FAMSEL_ID_TELEPHONE_TRANSFERS = 101,
    FAMSEL_ID_MONTHLY_PAYOUTS = 102,
    FAMSEL_ID_DISCOUNT_BROKERAGE = 103,
    FAMSEL_ID_IRA = 104,
    FAMSEL_ID_SEP_IRA = 105,
    FAMSEL_ID_SAR_SEP = 106,
    FAMSEL_ID_403B = 107,
    FAMSEL_ID_401K = 108,
    FAMSEL_ID_KEOGH = 109,
    FAMSEL_ID_PROFIT_SHARING = 110,
    FAMSEL_ID_GIFT_TRUST = 111,
    FAMSEL_ID_VARIABLE_ANNUITY = 112,
    FAMSEL_ID_RETURN_5Y = 200,  // at least, percent
    FAMSEL_ID_LOAD = 201,       // at most, percent
    FAMSEL_ID_EXPENSES = 202,   // at most, percent
    FAMSEL_ID_MIN_INVEST = 203, // at most
    FAMSEL_ID_OBJECTIVES = 400, // list of the 23 objectives, several selections
};

// Family report window.
enum : std::int16_t {
    FAMRPT_ID_CANCEL = 2,
    FAMRPT_ID_LIST = 100,  // one line per family
    FAMRPT_ID_COUNT = 200, // "Families (%d found)", formatted from its own text
    FAMRPT_ID_HEADING = 201,
    FAMRPT_ID_HEADING_FMT = 251, // hidden "Data for %d sorted by %s"
    FAMRPT_ID_LIST_FUNDS = 400,
    FAMRPT_ID_FAMILY_DETAIL = 401,
    FAMRPT_ID_SORT = 402,
};

// Fund detail window. Label ids are the field ids + 50 (150..163 for
// 100..113, 171..177 for 121..127); the percentile of field 121 + k is 131 + k.
enum : std::int16_t {
    DETAIL_ID_SAVE = 1,
    DETAIL_ID_CANCEL = 2,
    DETAIL_ID_NAME = 100,
    DETAIL_ID_FAMILY = 101,
    DETAIL_ID_PHONE = 102,
    DETAIL_ID_OBJECTIVE = 103,
    DETAIL_ID_DIVIDENDS = 104,
    DETAIL_ID_SIZE = 105,
    DETAIL_ID_MIN_INVEST = 106,
    DETAIL_ID_LOAD = 107,
    DETAIL_ID_EXPENSES = 108,
    DETAIL_ID_CASH = 109,
    DETAIL_ID_STOCK = 110,
    DETAIL_ID_BOND = 111,
    DETAIL_ID_MATURITY = 112,
    DETAIL_ID_YEAR = 113,
    DETAIL_ID_YIELD = 121, // rows 121..127: yield, 1-, 3-, 5-, 10-year, bull, bear
    DETAIL_ID_RETURN_1Y = 122,
    DETAIL_ID_RETURN_3Y = 123,
    DETAIL_ID_RETURN_5Y = 124,
    DETAIL_ID_RETURN_10Y = 125,
    DETAIL_ID_BULL = 126,
    DETAIL_ID_BEAR = 127,
    DETAIL_ID_PCTILE_FIRST = 131, // percentiles 131..137 of the rows 121..127
    DETAIL_ID_PCTILE_LAST = 137,
    DETAIL_ID_LABEL_NAME = 150, // labels 150..162 of the fields 100..112
    DETAIL_ID_LABEL_MATURITY = 162,
    DETAIL_ID_LABEL_YEAR = 163,
    DETAIL_ID_LABEL_ROW_BASE = 170, // label of row r (1..7) is 170 + r
    DETAIL_ID_NOTE = 200,           // three-line note, 70 columns
    DETAIL_ID_LABEL_NOTE = 250,
    DETAIL_ID_TITLE_FMT = 300, // hidden "Fund Detail: %s (%d of %d)"
    DETAIL_ID_NAME_FMT = 301,  // hidden "%s (%s)"
    DETAIL_ID_YEAR_FMT = 302,  // hidden "%d"
    DETAIL_ID_FAMILY_BUTTON = 401,
    DETAIL_ID_NEXT = 402,
    DETAIL_ID_PREVIOUS = 403,
};

// Risk analysis: introduction, interview pages and summary. A page has only
// the answer fields of its own questions; the summary has all of them.
enum : std::int16_t {
    RISK_ID_CANCEL = 2,
    RISK_ID_INTERVIEW = 10,              // introduction and summary
    RISK_ID_SUMMARY = 11,                // introduction
    RISK_ID_NEXT = 12,                   // interview pages
    RISK_ID_PREVIOUS = 13,               // interview pages
    RISK_ID_REPORT = 14,                 // summary
    RISK_ID_AGE = 100,                   // page 1
    RISK_ID_HORIZON = 101,               // page 1
    RISK_ID_CHOICE = 102,                // page 2: answer 1..5 of the game-show question
    RISK_ID_WEIGHT = 103,                // page 3
    RISK_ID_SCREENING = 104,             // page 4
    RISK_ID_EXCLUDE_SECTOR = 105,        // page 5, yes/no
    RISK_ID_EXCLUDE_INTERNATIONAL = 106, // page 5, yes/no
    RISK_ID_PERIOD = 107,                // page 6
    RISK_ID_PROFILE = 108,               // summary: name of the risk profile
    RISK_ID_NEXT_PAGE = 200,             // hidden: index of the next page
    RISK_ID_PREV_PAGE = 201,             // hidden: index of the previous page
};

// Switch to Window.
enum : std::int16_t {
    SWITCH_ID_OK = 1,
    SWITCH_ID_CANCEL = 2,
    SWITCH_ID_LIST = 100, // window titles, front to back
    SWITCH_ID_CAPTION = 150,
};

// Projection table: every period of a projection.
enum : std::int16_t {
    PTAB_ID_CANCEL = 2,
    PTAB_ID_PRINT = 10,
    PTAB_ID_COPY = 11,
    PTAB_ID_LIST = 100, // read-only list holding the table
};

// Text viewers (getting started, articles, newsletter).
enum : std::int16_t {
    VIEW_ID_CANCEL = 2,
    VIEW_ID_PRINT = 10,
    VIEW_ID_LIST = 100, // read-only list holding the text
};

// About box.
enum : std::int16_t {
    ABOUT_ID_GETTING_STARTED = 1,
    ABOUT_ID_CANCEL = 2,
    ABOUT_ID_DATA_YEAR = 100,
    ABOUT_ID_MEMORY = 101,
    ABOUT_ID_VERSION = 300, // program name and version
};

// Help viewer: the topic list and the topic text window.
enum : std::int16_t {
    HELP_ID_SHOW = 1,   // topics window: show the selected topic
    HELP_ID_TOPICS = 1, // topic window: back to the topic list
    HELP_ID_CANCEL = 2,
    HELP_ID_LIST = 4, // topics: the topic names; topic window: its text (read-only)
    HELP_ID_NEXT = 5,
    HELP_ID_PREV = 6,
};
