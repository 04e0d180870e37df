// fund_report: creating and freeing the data of a report window.
#include "funds/fund_report.h"

#include "funds/array.h"
#include "support/memory.h"
#include "support/strlist.h"

#include <cstring>

// Makes and releases reports; the zeroed allocation leaves the pointers null, so fund_report_free
// can take a report that is only partly filled.
FundReport *fund_report_new(int kind) {
    FundReport *r = (FundReport *)mem_calloc(1, sizeof(FundReport));
    if (!r) return nullptr;
    r->kind = (int16_t)kind;
    return r;
}

void fund_report_free(FundReport *report) {
    if (!report) return;
    DynArray *funds = report->funds;
    // Family elements own fund arrays, which must go before the block holding their pointers. An
    // empty family report has no block and skips this.
    if (report->kind == REPORT_FAMILIES && funds && funds->data &&
        funds->elem_size == sizeof(FamilyResult)) {
        for (unsigned i = 0; i < funds->count; i++) {
            FamilyResult r;
            array_get(funds, (int)i, &r);
            array_free(r.funds);
        }
    }
    array_free(funds);
    array_free(report->risk);
    sl_free(report->description_list);
    mem_free(report->description_text);
    mem_free(report);
}
