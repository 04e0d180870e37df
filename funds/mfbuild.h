// mfbuild: writing a fund database from fund and family data held in memory.
//
// The data tool (sample generator and CSV import), the tests and the
// benchmarks describe a database as an MfbData value and write it with
// mfb_write: the dictionary layout below, the records, the sets, and the
// ranks of every measure computed from the data. Nothing is left in the
// target folder unless the whole database was written.
//
// Layout (page size 4096, chosen by the benchmarks: pages are copied out of a
// mapping of the file, so a report that reads funds in rank order copies less
// with small pages, and the fund screen is no slower; five data files):
//   PVN.d00  version record (type 0), system record (type 1), family records (type 2)
//   PVN.d01  fund records (type 3)
//   PVN.d02  fund detail records (type 4)
//   PVN.d03  rank records (type 5)
//   PVN.d04  note line records (type 6)
// Fields: 0-2 version (tag, year, free text), 3-8 family (name, assets,
// phone, flags, city, spare), 9-14 fund detail (telephone, size, holdings of
// cash, bonds and stocks, maturity, dividend code, qualifier), 15-18 fund
// (name, group, objective, measures), 19-29 reserved int16 fields at the end
// of the version record, 30 ranks, 31 note line.
// Sets: 0 system->version, 1 system->families, 2 system->funds, 3 fund->detail,
// 4 fund->rank, 5 family->funds, 6 fund->note lines; all ordered "last".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "funds/mfdata.h"

struct MfbFund {
    int family; // index into MfbData::families
    char name[MF_FUND_NAME_SIZE];
    int16_t group;
    int16_t objective;
    float measure[MF_MEASURES];
    MfFundDetail detail;
    int16_t rank[MF_MEASURES]; // filled by mfb_rank
};

struct MfbData {
    int16_t year = 0;
    std::string note;                     // free text of the version record
    std::vector<MfFamilyRecord> families; // in the family set's order
    std::vector<MfbFund> funds;           // each family's funds in their set order
    // notes[i]: the note lines of funds[i] (at most 82 bytes are kept of a
    // line); funds past the end have none.
    std::vector<std::vector<std::string>> notes;
};

enum { MFB_PAGE_SIZE = 4096, MFB_FIELD_CITY = 7, MFB_RESERVED_FIELDS = 11 };

// The direction of measure k in fund lists: true when higher values come
// first (returns, yield, bull and bear returns), false for load, expenses
// and minimum investment.
bool mfb_higher_first(int k);

// Fills every fund's ranks: its position among all funds in measure k, funds
// without the measure after all that have one; equal values in table order
// (mfb_table_order).
void mfb_rank(MfbData *data);

// Writes the database "PVN" into dir (which must exist). Returns true, or
// false with a reason in *error; dir then holds no new file.
bool mfb_write(const MfbData &data, const std::string &dir, std::string *error);

// Funds in the program's table order: families by name (byte-wise), each
// family's funds in data order. Gives indexes into data.funds.
std::vector<int> mfb_table_order(const MfbData &data);
