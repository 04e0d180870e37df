// criteria: the screening record, its defaults, the remembered records and
// sort keys, the condition test and the fund screen.
//
// A SelectionCriteria record describes a fund screen (kind 0), a family screen
// (kind 1) or the risk analysis (kind 2). It is kept in the settings file byte
// for byte, so its layout is a file format (200 bytes, little-endian, packed:
// the float array starts at byte 46).
#pragma once

#include <cstddef>
#include <cstdint>

#include "funds/mfdata.h"

struct DynArray;
struct StrList;

enum {
    CRIT_FUNDS = 0,
    CRIT_FAMILIES = 1,
    CRIT_RISK = 2,

    CRIT_CONDITIONS = 8, // measures 0..7 have conditions
    CRIT_FLAGS = 36,

    CRIT_OP_AT_LEAST = 0, // shown as '>'
    CRIT_OP_EQUAL = 1,    // shown as '='
    CRIT_OP_AT_MOST = 2,  // shown as '<'

    SORT_RISK_SCORE = 8,  // fund lists of the risk analysis: "Risk Adj. Performance"
    SORT_FUND_COUNT = -1, // family lists: number of funds
    SORT_ASSETS = -2,     // family lists: total assets
};

struct __attribute__((packed)) SelectionCriteria {
    int16_t objectives[MF_OBJECTIVES]; // 1 = objective wanted
    float value[MF_MEASURES];          // condition value per measure; MF_NA = none
    int16_t op[MF_MEASURES];           // CRIT_OP_...
    int16_t show_na[MF_MEASURES];      // 1 = a fund without the measure may pass
    int16_t sort_key;
    // Fund screen: 1 = family selected, by family number (families 0..35 only).
    // Family screen: entries 0..12 are the wanted service and account flags.
    int16_t flags[CRIT_FLAGS];
};
static_assert(sizeof(SelectionCriteria) == 200);
static_assert(offsetof(SelectionCriteria, value) == 46);
static_assert(offsetof(SelectionCriteria, op) == 86);
static_assert(offsetof(SelectionCriteria, show_na) == 106);
static_assert(offsetof(SelectionCriteria, sort_key) == 126);
static_assert(offsetof(SelectionCriteria, flags) == 128);

// The default record of a kind (kind 1 also wants bank withdrawals, telephone
// transfers, monthly payouts and IRA; kind 2 sorts by the risk score).
SelectionCriteria crit_default(int kind);

// The remembered record of the kind (or the default) with the kind's default
// sort key; kind 2: the default with sort key 8.
SelectionCriteria crit_load(int kind);
// Remembers the record: kind 1 as the family record, any other kind as the fund record.
void crit_remember(int kind, const SelectionCriteria *record);
// Whether a record of the kind (1, or any other for funds) has been remembered.
bool crit_is_remembered(int kind);
// Kind 1: the family default sort key; otherwise the fund default, which a key
// of 8 never changes.
void sort_default_set(int kind, int key);
int sort_default_get(int kind);
// Forgets the remembered records and resets both default keys to 2.
void crit_reset(void);

// Family choices of a fund screen. Only families 0..35 fit in the record:
// the others read as not selected and setting them does nothing.
bool crit_family_selected(const SelectionCriteria *record, int family);
void crit_select_family(SelectionCriteria *record, int family, bool selected);

// Whether any objective is wanted (entries that are non-zero).
bool crit_any_objective(const SelectionCriteria *record);
// Whether the objective is wanted; an objective outside 0..22 never is.
bool crit_objective_wanted(const SelectionCriteria *record, int objective);

// The conditions of measures 0..7 on any ten measures (a fund's measures or a
// family's averages).
bool crit_test(const SelectionCriteria *record, const float measure[MF_MEASURES]);
// The objectives, then crit_test on the fund's measures.
bool fund_passes(const SelectionCriteria *record, const FundSummary *summary);

// The funds that pass, as a DynArray of int16 fund numbers; nullptr when memory
// runs out. families: a list of family names (in list order, each family's
// funds in table order; a name that is not found adds nothing), or nullptr
// for every fund.
DynArray *screen_funds(StrList *families, const SelectionCriteria *record);

// Orders a list of int16 fund numbers by their stored rank in measure key
// (0..9); any other key leaves the list as it is.
void sort_fund_list(DynArray *list, int key);

// The remembered records in the settings file, under "fund selection" and
// "group selection" (200 bytes each; values of another size are ignored).
// The settings profile must be open. crit_restore remembers each stored
// record and takes its sort key as the default (a fund key of 8 excepted);
// crit_save stores crit_load of both kinds.
void crit_restore(void);
void crit_save(void);
