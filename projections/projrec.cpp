// projrec: the projection record's blank marker, new-record defaults and the
// access to its five quantities by index.
#include "projections/projrec.h"

#include <cstring>

float proj_blank(void) {
    const uint32_t bits = PROJ_BLANK_BITS;
    float v;
    // The bits are copied because converting the integer would give the number 4294967296, not the
    // pattern.
    memcpy(&v, &bits, sizeof v);
    return v;
}

// The pattern is a NaN, which compares unequal even to itself, so == could not find it. Other
// NaNs, such as 0x7FC00000, are not blank.
bool proj_is_blank(float v) {
    uint16_t half[2];
    memcpy(half, &v, sizeof half);
    return half[0] == 0xFFFF && half[1] == 0xFFFF;
}

void proj_record_init(ProjectionRecord *rec, int kind) {
    // Zeroing also leaves the name empty and both inflation flags off; the blanks must follow it,
    // since a zero float counts as a given value.
    memset(rec, 0, sizeof *rec);
    const float blank = proj_blank();
    rec->kind = (int16_t)kind;
    rec->solve_for = -1;
    rec->monthly = 0;
    rec->fund_number = -1;
    rec->inflation = blank;
    rec->rate = blank;
    rec->end_balance = blank;
    rec->load = blank;
    rec->expense_rate = blank;
    rec->total_load_expenses = blank;
    if (kind == PROJ_FUND) {
        rec->start_balance = 10000.0f;
        rec->periodic_amount = 0.0f;
        rec->periods = 5.0f;
    } else {
        rec->start_balance = blank;
        rec->periodic_amount = blank;
        rec->periods = blank;
    }
}

// An index outside 0 to 3 reads the end balance, and that includes the -1 solve_for holds when
// nothing is solved.
float proj_quantity(const ProjectionRecord *rec, int index) {
    switch (index) {
    case PROJ_Q_START:
        return rec->start_balance;
    case PROJ_Q_PERIODIC:
        return rec->periodic_amount;
    case PROJ_Q_RATE:
        return rec->rate;
    case PROJ_Q_PERIODS:
        return rec->periods;
    default:
        return rec->end_balance;
    }
}

// Shares the fallback of proj_quantity: -1 would overwrite the end balance.
void proj_set_quantity(ProjectionRecord *rec, int index, float value) {
    switch (index) {
    case PROJ_Q_START:
        rec->start_balance = value;
        break;
    case PROJ_Q_PERIODIC:
        rec->periodic_amount = value;
        break;
    case PROJ_Q_RATE:
        rec->rate = value;
        break;
    case PROJ_Q_PERIODS:
        rec->periods = value;
        break;
    default:
        rec->end_balance = value;
        break;
    }
}
