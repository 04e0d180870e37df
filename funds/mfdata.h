// mfdata: the fund database as the program uses it (module MFDATA).
//
// mf_open opens the database "PVN", checks its version tag and builds two
// small in-memory tables: the fund families sorted by name (byte-wise) and the
// funds grouped by family in the order of each family's fund set. A family's
// number is its position in the family table, a fund's number its position in
// the fund table; every other module passes funds and families by these
// numbers. Names, summaries, details and family records are read from the
// database afresh on every call; only fund notes are ever written. A fund's
// ranks are read once, when first asked for: a screen that sorts a few funds
// reads only their rank records.
//
// Out-of-range numbers given to the by-number accessors (all but
// mf_family_name) are programming errors: they stop the program with
// "Assertion failed: file MFDATA, line %d".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct StrList;

// ---- The "no value" marker -------------------------------------------------
// A float32 whose bit pattern is FFFFFFFF holds no value. The test compares
// the two 16-bit halves of the stored word, never the float (the pattern is
// also a NaN, and a NaN never compares equal).
#define MF_NA_BITS 0xFFFFFFFFu

inline bool mf_is_na(float value) {
    uint16_t half[2];
    std::memcpy(half, &value, sizeof half);
    return half[0] == 0xFFFF && half[1] == 0xFFFF;
}
inline float mf_na(void) {
    uint32_t bits = MF_NA_BITS;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
#define MF_NA (mf_na())

// ---- Measures, objectives and groups ---------------------------------------
enum {
    MF_MEASURES = 10, // 1-, 3-, 5-, 10-year returns, yield, load, expenses,
                      // minimum investment, bull-market and bear-market returns
    MF_RET1 = 0,
    MF_RET3 = 1,
    MF_RET5 = 2,
    MF_RET10 = 3,
    MF_YIELD = 4,
    MF_LOAD = 5,
    MF_EXPENSE = 6,
    MF_MININV = 7,
    MF_BULL = 8,
    MF_BEAR = 9,

    MF_OBJECTIVES = 23, // objective numbers 0..22
    MF_GROUPS = 7,      // objective groups 0..6
    MF_FAMILY_FLAGS = 13,
};

enum {
    MF_GROUP_GROWTH = 0,
    MF_GROUP_INCOME = 1,
    MF_GROUP_INTERNATIONAL = 2,
    MF_GROUP_SPECIALTY = 3,
    MF_GROUP_GOVT_BONDS = 4,
    MF_GROUP_CORP_BONDS = 5,
    MF_GROUP_MUNI_BONDS = 6,
};

// The short code of an objective ("G", "SC", ... "MB"); "" outside 0..22.
const char *mf_objective_code(int objective);
// The group every objective belongs to (a fixed property of the data, used by
// the data tool when it writes a database); -1 outside 0..22.
int mf_objective_group(int objective);

// ---- Record layouts ----------------------------------------------------------
// The database's fixed record type and field and set numbers.
enum {
    MF_REC_VERSION = 0,
    MF_REC_NOTE = 6,

    MF_FLD_YEAR = 1,       // version record: year of the data, int16
    MF_FLD_FUND_NAME = 15, // fund record: name, text of at most 64 bytes
    MF_FLD_GROUP = 16,     // fund record: objective group, int16
    MF_FLD_OBJECTIVE = 17, // fund record: objective, int16
    MF_FLD_MEASURES = 18,  // fund record: ten float32 measures
    MF_FLD_RANKS = 30,     // rank record: ten int16 ranks
    MF_FLD_NOTE = 31,      // note line record: one line of text

    MF_SET_VERSION = 0,   // system -> version record
    MF_SET_FAMILIES = 1,  // system -> family records
    MF_SET_FUNDS = 2,     // system -> fund records (only its count is used)
    MF_SET_DETAIL = 3,    // fund -> fund detail record
    MF_SET_RANK = 4,      // fund -> rank record
    MF_SET_FAM_FUNDS = 5, // family -> fund records, in the family's order
    MF_SET_NOTE = 6,      // fund -> note lines, in order
};

enum {
    MF_VERSION_SIZE = 256,
    MF_FAMILY_NAME_SIZE = 106, // the name's bytes before the assets word
    MF_FAMILY_SIZE = 182,      // bytes of the family record the program uses
    MF_FUND_NAME_SIZE = 64,
    MF_DETAIL_SIZE = 74,
    MF_NOTE_WRITE = 82, // bytes of a note line that are stored
    MF_NOTE_READ = 128, // buffer a stored line is read into
};

#define MF_VERSION_TAG "PVN2"

// Version record (record type 0), read whole.
struct MfVersionRecord {
    char tag[16];  // "PVN2", NUL-terminated
    int16_t year;  // field 1
    char note[64]; // free text about the data
    char spare[174];
};
static_assert(sizeof(MfVersionRecord) == MF_VERSION_SIZE);

// Family flag bytes, in record order: four services, then nine account types.
enum {
    MF_FLAG_BANK_WITHDRAWALS = 0,
    MF_FLAG_TELEPHONE_TRANSFERS = 1,
    MF_FLAG_MONTHLY_PAYOUTS = 2,
    MF_FLAG_DISCOUNT_BROKERAGE = 3,
    MF_FLAG_IRA = 4,
    MF_FLAG_SEP_IRA = 5,
    MF_FLAG_SAR_SEP = 6,
    MF_FLAG_403B = 7,
    MF_FLAG_401K = 8,
    MF_FLAG_KEOGH = 9,
    MF_FLAG_PROFIT_SHARING = 10,
    MF_FLAG_GIFT_TRUST = 11,
    MF_FLAG_VARIABLE_ANNUITY = 12,
};

// Family record: its first 182 bytes, read whole.
struct MfFamilyRecord {
    char name[MF_FAMILY_NAME_SIZE]; // NUL-terminated (bounded by the field when not)
    char assets[4];                 // float32 billions of dollars, or MF_NA (byte 106, unaligned)
    char phone[24];                 // byte 110: the family's telephone number
    char flags[MF_FAMILY_FLAGS];    // byte 134: 'Y' = offered
    char spare[35];
};
static_assert(sizeof(MfFamilyRecord) == MF_FAMILY_SIZE);
static_assert(offsetof(MfFamilyRecord, assets) == 106);
static_assert(offsetof(MfFamilyRecord, flags) == 134);

// The family's total assets (billions), MF_NA when not known.
inline float mf_family_assets(const MfFamilyRecord *r) {
    float v;
    std::memcpy(&v, r->assets, sizeof v);
    return v;
}
inline void mf_family_set_assets(MfFamilyRecord *r, float v) {
    std::memcpy(r->assets, &v, sizeof v);
}

// Dividend frequency codes of the fund detail record.
enum {
    MF_DIV_NA = 0,
    MF_DIV_MONTHLY = 1,
    MF_DIV_QUARTERLY = 2,
    MF_DIV_SEMIANNUAL = 3,
    MF_DIV_ANNUAL = 4,
};

// Fund detail record, 74 bytes, read whole.
struct __attribute__((packed)) MfFundDetail {
    char phone[16];     // when it starts with a digit: toll-free, shown "(800) %s"
    float size;         // millions of dollars
    float cash;         // percent
    float bonds;        // percent
    float stocks;       // percent
    float maturity;     // average bond maturity, years; MF_NA without bonds
    int16_t dividends;  // dividend frequency code
    char qualifier[36]; // shown in parentheses after the name when not empty
};
static_assert(sizeof(MfFundDetail) == MF_DETAIL_SIZE);

// One fund's summary, read from the fund record.
struct FundSummary {
    int16_t fund;      // fund number
    int16_t group;     // objective group, field 16
    int16_t objective; // objective, field 17 (may be outside 0..22 in data)
    int16_t spare;
    float measure[MF_MEASURES]; // field 18
};
static_assert(sizeof(FundSummary) == 48);

// ---- Opening and closing ------------------------------------------------------
// Opens "PVN", checks the version and builds both tables. On failure shows
// "Database unavailable." or "The database found is invalid for this version
// of PVN!" in the error box and returns false with nothing left open.
bool mf_open(void);
// Before mf_open: a program that only reads (the reports and data tools) opens
// the database shared with other readers and with a running program between
// its saves; the program itself opens it as the one copy that may write.
void mf_set_read_only(bool read_only);
// Closes the database and frees the tables (nothing happens when not open).
void mf_close(void);
bool mf_is_open(void);

// ---- Accessors -----------------------------------------------------------------
int16_t mf_data_year(void); // read afresh from the version record
int16_t mf_family_count(void);
int16_t mf_fund_count(void);

const char *mf_family_name(int family); // nullptr out of range
// The family record (its first 182 bytes, the name always terminated).
MfFamilyRecord mf_family_record(int family);
// Family number of name (binary search, byte-wise compare), or -1.
int mf_family_find(const char *name);

int mf_fund_family(int fund);
// The fund's name (field 15), read afresh into dest (at least 65 bytes), which
// is always terminated; returns dest.
char *mf_fund_name(int fund, char *dest);
// A hint that the fund's name or summary is read soon (a list reading funds
// out of their stored order asks a few funds ahead); any number is taken.
void mf_fund_prefetch(int fund);
// Starts fetching the fund's table entry (what mf_fund_prefetch reads first).
void mf_fund_prefetch_entry(int fund);
// A hint that the fund's ranks are asked for soon (while its record was just
// read): their record is fetched ahead, unless they were read before.
void mf_fund_prefetch_ranks(int fund);
// The step before: the fund's record, which leads to its ranks, is fetched
// ahead, unless the ranks were read before.
void mf_fund_prefetch_rank_owner(int fund);
FundSummary mf_fund_summary(int fund);
// The summary and the name (into name, at least 65 bytes, always terminated)
// read together, as mf_fund_summary and mf_fund_name give them.
FundSummary mf_fund_read(int fund, char *name);
// The fund's objective (field 17) as read at load: the screens test it
// before reading a fund, so unwanted funds cost no database read.
int mf_fund_objective(int fund);
MfFundDetail mf_fund_detail(int fund);
// The stored rank of the fund in measure k (0 = listed first).
int mf_fund_rank(int fund, int k);
// Number of funds that have measure k.
int mf_measure_count(int k);
// 1..100 from the fund's rank in measure k, 0 when it has no value.
int16_t mf_percentile(int fund, int k);

// The fund's note as a new string list (empty when it has none), or nullptr
// when the list cannot be made. The caller frees it with sl_free.
StrList *mf_note_read(int fund);
// Replaces the fund's note by the lines (each cut to 82 bytes; nullptr or an
// empty list removes the note) and makes the change durable. false when a
// write failed (a full disk): the error box has said so and the note stored
// before stays as it was.
bool mf_note_write(int fund, StrList *lines);

// ---- Walks (one cursor per kind; a family walk may enclose a fund walk) ---------
int mf_family_first(void); // 0, or -1 without families
int mf_family_next(void);  // next family number, -1 at the end
// First fund of the family in table order (any fund when family < 0), or -1.
int mf_fund_first(int family);
// Next such fund after the previous result, or -1 (the cursor is then reset).
int mf_fund_next(int family);

// Bytes of memory the open tables hold (for the benchmarks).
size_t mf_table_bytes(void);
