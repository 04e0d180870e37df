// fund_report: the data a report window holds, and the family screen's result.
//
// A FundReport belongs to one report window and is freed with it
// (fund_report_free frees everything it holds). Kind 0 lists the funds of a
// screen, kind 2 a risk analysis (risk holds the RiskEntry elements), and
// kind 1 is a family report whose funds array holds FamilyResult elements,
// each owning its own array of the family's fund numbers.
#pragma once

#include <cstdint>

#include "funds/criteria.h"

struct DynArray;
struct StrList;

enum {
    REPORT_FUNDS = 0,
    REPORT_FAMILIES = 1,
    REPORT_RISK = 2,
};

struct FundReport {
    int16_t kind;
    DynArray *funds;            // int16 fund numbers (kind 0, 2) or FamilyResult (kind 1)
    SelectionCriteria criteria; // the record the list came from; its sort_key is current
    StrList *description_list;  // the chosen family names, or nullptr
    char *description_text;     // or one text (a family's name), or nullptr
    DynArray *risk;             // RiskEntry elements (kind 2), or nullptr
};

// One family of a family report.
struct FamilyResult {
    int16_t family;
    int16_t spare;              // 0
    float average[MF_MEASURES]; // 0..7 averages (7: the most frequent minimum), 8..9 MF_NA
    DynArray *funds;            // the family's collected int16 fund numbers, table order
};

// A new empty report of the kind (zeroed criteria), or nullptr.
FundReport *fund_report_new(int kind);
// Frees the report and everything it owns; nullptr is ignored.
void fund_report_free(FundReport *report);
