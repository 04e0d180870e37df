// projrec: the projection record, the one structure a projection window works on and
// the exact content of a projection file (112 bytes, no header).
//
// Fields are packed on 2-byte boundaries and stored little-endian; quantities are
// IEEE 754 32-bit floats, flags and indexes signed 16-bit integers. Rates, inflation
// and expenses are fractions per period; the load is a fraction of each amount.
// A quantity that is not given holds PROJ_BLANK, the float whose 32 bits are all
// ones; blankness is tested on the bit pattern, never by comparing floats.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

enum { PROJ_SAVINGS = 1, PROJ_ANNUITY = 2, PROJ_FUND = 3 };

// Index of a quantity in solve_for (and in the order of the window's fields).
enum {
    PROJ_Q_START = 0,
    PROJ_Q_PERIODIC = 1,
    PROJ_Q_RATE = 2,
    PROJ_Q_PERIODS = 3,
    PROJ_Q_END = 4,
};

#define PROJ_NAME_SIZE 64
#define PROJ_RECORD_SIZE 112
#define PROJ_BLANK_BITS 0xFFFFFFFFu

#pragma pack(push, 2)
struct ProjectionRecord {
    int16_t kind;                // PROJ_SAVINGS, PROJ_ANNUITY or PROJ_FUND
    char name[PROJ_NAME_SIZE];   // file name without directory; "" while untitled
    int16_t monthly;             // 1: periods are months, 0: years
    int16_t fund_number;         // fund of a fund projection, -1 none
    int16_t solve_for;           // PROJ_Q_* solved for, -1 none
    float inflation;             // per period
    float start_balance;         // starting balance or initial investment
    float periodic_amount;       // investment or income per period
    int16_t grow_with_inflation; // nonzero: the periodic amount grows by inflation
    float rate;                  // rate of return per period
    float periods;               // number of periods, may be fractional
    float end_balance;           // ending balance
    int16_t deflate_end_balance; // nonzero: end balance in today's money
    float load;                  // fund sales load
    float expense_rate;          // fund expenses per period, of the balance
    float total_load_expenses;   // computed by the fund solver
};
#pragma pack(pop)

static_assert(sizeof(ProjectionRecord) == PROJ_RECORD_SIZE);
static_assert(offsetof(ProjectionRecord, kind) == 0);
static_assert(offsetof(ProjectionRecord, name) == 2);
static_assert(offsetof(ProjectionRecord, monthly) == 66);
static_assert(offsetof(ProjectionRecord, fund_number) == 68);
static_assert(offsetof(ProjectionRecord, solve_for) == 70);
static_assert(offsetof(ProjectionRecord, inflation) == 72);
static_assert(offsetof(ProjectionRecord, start_balance) == 76);
static_assert(offsetof(ProjectionRecord, periodic_amount) == 80);
static_assert(offsetof(ProjectionRecord, grow_with_inflation) == 84);
static_assert(offsetof(ProjectionRecord, rate) == 86);
static_assert(offsetof(ProjectionRecord, periods) == 90);
static_assert(offsetof(ProjectionRecord, end_balance) == 94);
static_assert(offsetof(ProjectionRecord, deflate_end_balance) == 98);
static_assert(offsetof(ProjectionRecord, load) == 100);
static_assert(offsetof(ProjectionRecord, expense_rate) == 104);
static_assert(offsetof(ProjectionRecord, total_load_expenses) == 108);
// The record is read and written as raw bytes, which are little-endian on file.
static_assert(std::endian::native == std::endian::little);

// The blank marker as a float value.
float proj_blank(void);

// True when v holds PROJ_BLANK: both 16-bit halves are FFFF.
bool proj_is_blank(float v);

// A new record of the kind: zero-filled, solve_for and fund_number -1, inflation
// blank; a fund projection starts from 10000 invested, no periodic investment and
// 5 periods with the rest blank, the other kinds with every quantity blank.
void proj_record_init(ProjectionRecord *rec, int kind);

// The five quantities by index PROJ_Q_*.
float proj_quantity(const ProjectionRecord *rec, int index);
void proj_set_quantity(ProjectionRecord *rec, int index, float value);
