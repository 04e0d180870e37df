// mfdata: opening the fund database, the family and fund tables, the accessors
// and the note lines.
#include "funds/mfdata.h"

#include "db/db.h"
#include "support/textfill.h"
#include "toolkit/toolkit.h"
#include "support/utf8.h"
#include "support/memory.h"
#include "support/messages.h"
#include "support/resources.h"
#include "support/strlist.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#define MODULE "MFDATA"

namespace {

struct FamilyEntry {
    char *name;
    DB_ADDR address;
};

struct FundEntry {
    int16_t family;
    int16_t objective; // read once at load (it fills what would be padding)
    DB_ADDR address;
};
static_assert(sizeof(FundEntry) == 8);

// A fund's ranks, read from its rank record when first asked for.
typedef int16_t Ranks[MF_MEASURES];

bool g_open = false;
bool g_read_only = false;
FamilyEntry *g_families = nullptr;
int g_family_count = 0;
FundEntry *g_funds = nullptr;
int g_fund_count = 0;
// The ranks read so far, filled from the start in the order they are read,
// and per fund the place of its ranks + 1 (0: not read yet). The room for
// every fund's is taken at open, but a page of it is only touched when ranks
// fill it: a screen that sorts a few funds reads only their rank records and
// touches only the pages that hold their ranks.
Ranks *g_ranks = nullptr;
int g_ranks_held = 0;
uint16_t *g_rank_place = nullptr;
int16_t g_measure_count[MF_MEASURES];
int g_family_cursor = -1;
int g_fund_cursor = -1;
// The fund whose record is the engine's current record, or -1: reads of
// several fields of one fund make it current once.
int g_current_fund = -1;

struct ObjectiveInfo {
    char code[4];
    int group;
};

// Codes of the objectives and the group each belongs to.
const ObjectiveInfo k_objectives[MF_OBJECTIVES] = {
    {"G", MF_GROUP_GROWTH},          {"SC", MF_GROUP_GROWTH},        {"GI", MF_GROUP_GROWTH},
    {"I", MF_GROUP_INCOME},          {"U", MF_GROUP_INCOME},         {"EI", MF_GROUP_INCOME},
    {"B", MF_GROUP_INCOME},          {"AA", MF_GROUP_INCOME},        {"FI", MF_GROUP_INCOME},
    {"INT", MF_GROUP_INTERNATIONAL}, {"IB", MF_GROUP_INTERNATIONAL}, {"IS", MF_GROUP_INTERNATIONAL},
    {"S", MF_GROUP_SPECIALTY},       {"T", MF_GROUP_SPECIALTY},      {"HC", MF_GROUP_SPECIALTY},
    {"NR", MF_GROUP_SPECIALTY},      {"PM", MF_GROUP_SPECIALTY},     {"F", MF_GROUP_SPECIALTY},
    {"GB", MF_GROUP_GOVT_BONDS},     {"MG", MF_GROUP_GOVT_BONDS},    {"CB", MF_GROUP_CORP_BONDS},
    {"HY", MF_GROUP_CORP_BONDS},     {"MB", MF_GROUP_MUNI_BONDS},
};

[[maybe_unused]] int compare_family_entries(const void *a, const void *b) {
    const FamilyEntry *x = (const FamilyEntry *)a;
    const FamilyEntry *y = (const FamilyEntry *)b;
    return strcmp(x->name, y->name); // unsigned byte order
}

// The measures of one family's funds while the tables are built, for the
// counts of funds with each. Held here, not on the stack, so that a fatal
// stop a test traps in the middle leaves nothing unreachable.
typedef float Measures[MF_MEASURES];
Measures *g_measures = nullptr;
int32_t g_measures_room = 0;

void free_measures(void) {
    mem_free(g_measures);
    g_measures = nullptr;
    g_measures_room = 0;
}

void free_tables(void) {
    free_measures();
    for (int i = 0; i < g_family_count; i++)
        mem_free(g_families[i].name);
    mem_free(g_families);
    mem_free(g_funds);
    mem_free(g_rank_place);
    mem_free(g_ranks);
    g_ranks = nullptr;
    g_ranks_held = 0;
    g_families = nullptr;
    g_funds = nullptr;
    g_rank_place = nullptr;
    g_family_count = 0;
    g_fund_count = 0;
    g_family_cursor = -1;
    g_fund_cursor = -1;
    g_current_fund = -1;
    memset(g_measure_count, 0, sizeof g_measure_count);
}

const char *text_or(int id, const char *fallback) {
    const char *t = res_string(id);
    return t ? t : fallback;
}

void check_fund(int fund, int line) {
    if (!g_open || fund < 0 || fund >= g_fund_count) fatal_assert(MODULE, line);
}
void check_family(int family, int line) {
    if (!g_open || family < 0 || family >= g_family_count) fatal_assert(MODULE, line);
}

// Every read lands in this buffer first: it is as large as any field or record
// the dictionary can describe (lengths are int16), so a damaged dictionary can
// never make the engine write past one of our own buffers.
alignas(8) unsigned char g_scratch[32768];

void current_fund(int fund) {
    if (g_current_fund == fund) return;
    d_crset(&g_funds[fund].address);
    g_current_fund = fund;
}
// Fields of the fund's record, which becomes the current record.
void read_fund_fields(int fund, int count, const DbFieldRead *reads) {
    if (g_current_fund == fund) {
        d_crreadv(count, reads);
        return;
    }
    d_crsetv(&g_funds[fund].address, count, reads);
    g_current_fund = fund;
}
// Before any engine call that moves the current record elsewhere.
void leave_fund(void) {
    g_current_fund = -1;
}

// The bytes the caller takes from the buffer (`used`) are cleared first, so a
// field the dictionary makes shorter reads as zeros, never as an older value.
void *read_field(int field, size_t used = 256) {
    memset(g_scratch, 0, used);
    d_crread(field, g_scratch);
    return g_scratch;
}
void *read_record(void) {
    memset(g_scratch, 0, 256);
    d_recread(g_scratch);
    return g_scratch;
}

// Copies a stored text of at most size bytes and terminates it.
void copy_bounded(char *dest, const char *src, size_t size) {
    size_t n = strnlen(src, size);
    memcpy(dest, src, n);
    dest[n] = '\0';
}

// The table's text of id (else fallback) filled with the values, in the error box.
template <class... A> void error_box(int id, const char *fallback, A... a) {
    char text[4400];
    tk_error_box("%s", text_fill(text, sizeof text, text_or(id, fallback), a...));
}

// Names the folder of the dictionary, as an absolute path where it can.
void in_use_box(void) {
    char dir[4096];
    snprintf(dir, sizeof dir, "%s", d_dbdpath());
    char *slash = strrchr(dir, '/');
    if (slash)
        *(slash == dir ? slash + 1 : slash) = '\0';
    else
        snprintf(dir, sizeof dir, ".");
    char *full = realpath(dir, nullptr);
    error_box(7002, "The database in %s is in use by another copy of PVN.", full ? full : dir);
    free(full);
}

void invalid_database(void) {
    error_box(7000, "The database found is invalid for this version of %s!", "PVN");
}

bool load_families(void) {
    int32_t n = 0;
    d_members(MF_SET_FAMILIES, &n);
    if (n < 0 || n > 0x7FFF) return false;
    g_families = (FamilyEntry *)mem_calloc(n ? (size_t)n : 1, sizeof(FamilyEntry));
    if (!g_families) fatal_message(MSG_DB_NOMEM);
    for (d_findfm(MF_SET_FAMILIES); db_status == S_OKAY; d_findnm(MF_SET_FAMILIES)) {
        if (g_family_count >= n) return false; // more members than the set's count
        char name[MF_FAMILY_NAME_SIZE];
        copy_bounded(name, (const char *)read_record(), MF_FAMILY_NAME_SIZE - 1);
        FamilyEntry *e = &g_families[g_family_count];
        e->name = mem_strdup(name);
        if (!e->name) fatal_message(MSG_DB_NOMEM);
        d_crget(&e->address);
        g_family_count++;
    }
    if (g_family_count != n) return false;
    qsort(g_families, (size_t)g_family_count, sizeof(FamilyEntry), compare_family_entries);
    return true;
}

bool load_funds(void) {
    int32_t m = 0;
    d_members(MF_SET_FUNDS, &m);
    if (m < 0 || m > 0x7FFF) return false; // fund numbers are int16
    g_funds = (FundEntry *)mem_calloc(m ? (size_t)m : 1, sizeof(FundEntry));
    g_rank_place = (uint16_t *)mem_calloc(m ? (size_t)m : 1, sizeof(uint16_t));
    g_ranks = (Ranks *)mem_alloc((m ? (size_t)m : 1) * sizeof(Ranks));
    if (!g_funds || !g_rank_place || !g_ranks) fatal_message(MSG_DB_NOMEM);
    memset(g_measure_count, 0, sizeof g_measure_count);
    // A measure is there unless its word is the no-value pattern (the test
    // mf_is_na makes on its halves), counted branch-free over whole rows.
    int32_t counts[MF_MEASURES] = {};
    int reached = 0;
    for (int f = 0; f < g_family_count; f++) {
        d_crset(&g_families[f].address);
        d_setor(MF_SET_FAM_FUNDS);
        // The table holds exactly m entries: sets that reach more funds than
        // the fund set counts are a broken database, never a write past it
        // (the walk stops there with an error).
        int32_t members = 0;
        d_members(MF_SET_FAM_FUNDS, &members);
        int32_t room = members < m - reached ? members : m - reached;
        if (room < 0) room = 0;
        if (room > g_measures_room) {
            Measures *more = (Measures *)mem_realloc(g_measures, (size_t)room * sizeof(Measures));
            if (!more) fatal_message(MSG_DB_NOMEM);
            g_measures = more;
            g_measures_room = room;
        }
        Measures *measures = g_measures;
        FundEntry *e = &g_funds[reached];
        const DbMemberRead reads[] = {
            {DB_FIELD_ADDR, &e->address, (int)sizeof e->address, (int)sizeof *e},
            {MF_FLD_OBJECTIVE, &e->objective, (int)sizeof e->objective, (int)sizeof *e},
            {MF_FLD_MEASURES, measures, (int)sizeof(Measures), (int)sizeof(Measures)}};
        int32_t found = 0;
        d_findallv(MF_SET_FAM_FUNDS, room, 3, reads, &found);
        for (int32_t i = 0; i < found; i++)
            e[i].family = (int16_t)f;
        for (int32_t i = 0; i < found; i++) {
            uint32_t bits[MF_MEASURES];
            memcpy(bits, measures[i], sizeof bits);
            for (int k = 0; k < MF_MEASURES; k++)
                counts[k] += bits[k] != MF_NA_BITS;
        }
        reached += found;
    }
    for (int k = 0; k < MF_MEASURES; k++)
        g_measure_count[k] = (int16_t)counts[k];
    free_measures();
    g_fund_count = reached;
    if (reached != m) fatal_message(MSG_DB_ERROR, S_SYSERR);
    return true;
}

// The fund's ranks, read from its rank record the first time.
const int16_t *fund_ranks(int fund) {
    int place = g_rank_place[fund] - 1;
    if (place < 0) {
        place = g_ranks_held; // below the fund count: each fund takes one place
        int16_t *rank = g_ranks[place];
        leave_fund();
        DbFieldRead read = {MF_FLD_RANKS, rank, (int)sizeof(Ranks)};
        if (d_findfmv(&g_funds[fund].address, MF_SET_RANK, 1, &read) != S_OKAY) {
            for (int k = 0; k < MF_MEASURES; k++)
                rank[k] = 0x7FFF; // no rank record: listed after every other fund
        }
        g_ranks_held++;
        g_rank_place[fund] = (uint16_t)(place + 1);
    }
    return g_ranks[place];
}

} // namespace

const char *mf_objective_code(int objective) {
    if (objective < 0 || objective >= MF_OBJECTIVES) return "";
    return k_objectives[objective].code;
}

int mf_objective_group(int objective) {
    if (objective < 0 || objective >= MF_OBJECTIVES) return -1;
    return k_objectives[objective].group;
}

bool mf_open(void) {
    if (g_open) mf_close();
    int16_t opened = d_open("PVN", g_read_only ? "xr" : "x");
    if (opened == S_INUSE) {
        in_use_box();
        return false;
    }
    if (opened != S_OKAY) {
        tk_error_box("%s", text_or(510, "Database unavailable."));
        return false;
    }
    int16_t size = 0;
    d_recsize(MF_REC_VERSION, &size);
    bool valid = db_status == S_OKAY && size == MF_VERSION_SIZE;
    if (valid) valid = d_findfm(MF_SET_VERSION) == S_OKAY;
    if (valid) {
        MfVersionRecord version;
        memcpy(&version, read_record(), sizeof version);
        valid = strncmp(version.tag, MF_VERSION_TAG, sizeof version.tag) == 0;
    }
    if (!valid) {
        d_close();
        invalid_database();
        return false;
    }
    if (!load_families() || !load_funds()) {
        free_tables();
        d_close();
        invalid_database();
        return false;
    }
    g_open = true;
    return true;
}

void mf_set_read_only(bool read_only) {
    g_read_only = read_only;
}

void mf_close(void) {
    if (g_open) d_close();
    free_tables();
    g_open = false;
}

bool mf_is_open(void) {
    return g_open;
}

int16_t mf_family_count(void) {
    return (int16_t)g_family_count;
}
int16_t mf_fund_count(void) {
    return (int16_t)g_fund_count;
}

const char *mf_family_name(int family) {
    if (!g_open || family < 0 || family >= g_family_count) return nullptr;
    return g_families[family].name;
}

int mf_family_find(const char *name) {
    if (!g_open || !name) return -1;
    int lo = 0, hi = g_family_count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = strcmp(name, g_families[mid].name);
        if (c == 0) return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

int mf_fund_family(int fund) {
    check_fund(fund, __LINE__);
    return g_funds[fund].family;
}

int mf_fund_objective(int fund) {
    check_fund(fund, __LINE__);
    return g_funds[fund].objective;
}

int mf_fund_rank(int fund, int k) {
    check_fund(fund, __LINE__);
    PVN_ASSERT(MODULE, k >= 0 && k < MF_MEASURES);
    return fund_ranks(fund)[k];
}

int mf_measure_count(int k) {
    PVN_ASSERT(MODULE, k >= 0 && k < MF_MEASURES);
    return g_measure_count[k];
}

int16_t mf_percentile(int fund, int k) {
    check_fund(fund, __LINE__);
    PVN_ASSERT(MODULE, k >= 0 && k < MF_MEASURES);
    int32_t r = fund_ranks(fund)[k];
    int32_t c = g_measure_count[k];
    if (r < 0 || r >= c) return 0;
    return (int16_t)(r * 100 / c + 1);
}

int mf_family_first(void) {
    g_family_cursor = g_family_count > 0 ? 0 : -1;
    return g_family_cursor;
}

int mf_family_next(void) {
    if (g_family_cursor < 0) return -1;
    g_family_cursor++;
    if (g_family_cursor >= g_family_count) g_family_cursor = -1;
    return g_family_cursor;
}

namespace {
// The table is ordered by family number, so the funds of one family are one
// run: its start is found by binary search and the run's end ends the walk.
// The results are those of a plain scan from the cursor upward.
int first_of_family(int family) {
    int lo = 0, hi = g_fund_count;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (g_funds[mid].family < family)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < g_fund_count && g_funds[lo].family == family ? lo : -1;
}
} // namespace

int mf_fund_first(int family) {
    g_fund_cursor = family < 0 ? (g_fund_count > 0 ? 0 : -1) : first_of_family(family);
    return g_fund_cursor;
}

int mf_fund_next(int family) {
    if (g_fund_cursor < 0) return -1;
    int next = g_fund_cursor + 1;
    if (next >= g_fund_count) {
        next = -1;
    } else if (family >= 0 && g_funds[next].family != family) {
        next = g_funds[next].family < family ? first_of_family(family) : -1;
    }
    g_fund_cursor = next;
    return next;
}

size_t mf_table_bytes(void) {
    size_t bytes = (size_t)g_family_count * sizeof(FamilyEntry) +
                   (size_t)g_fund_count * (sizeof(FundEntry) + sizeof(uint16_t) + sizeof(Ranks)) +
                   sizeof g_measure_count;
    for (int i = 0; i < g_family_count; i++)
        bytes += strlen(g_families[i].name) + 1;
    return bytes;
}

int16_t mf_data_year(void) {
    PVN_ASSERT(MODULE, g_open);
    int16_t year = 0;
    // The system record owns set 0 from open on; its first member is the version record.
    leave_fund();
    if (d_findfm(MF_SET_VERSION) == S_OKAY) memcpy(&year, read_field(MF_FLD_YEAR), sizeof year);
    return year;
}

MfFamilyRecord mf_family_record(int family) {
    check_family(family, __LINE__);
    leave_fund();
    d_crset(&g_families[family].address);
    MfFamilyRecord r;
    memcpy(&r, read_record(), sizeof r);
    r.name[strnlen(r.name, MF_FAMILY_NAME_SIZE - 1)] = '\0'; // as the table's name
    return r;
}

char *mf_fund_name(int fund, char *dest) {
    check_fund(fund, __LINE__);
    DbFieldRead read = {MF_FLD_FUND_NAME, dest, MF_FUND_NAME_SIZE};
    read_fund_fields(fund, 1, &read);
    dest[strnlen(dest, MF_FUND_NAME_SIZE)] = '\0';
    return dest;
}

void mf_fund_prefetch(int fund) {
    if (g_open && fund >= 0 && fund < g_fund_count) d_prefetch(g_funds[fund].address);
}

void mf_fund_prefetch_rank_owner(int fund) {
    if (g_open && fund >= 0 && fund < g_fund_count && g_rank_place[fund] == 0)
        d_prefetch(g_funds[fund].address);
}

void mf_fund_prefetch_ranks(int fund) {
    if (!g_open || fund < 0 || fund >= g_fund_count) return;
    if (g_rank_place[fund] == 0) d_prefetch_first(g_funds[fund].address, MF_SET_RANK);
}

void mf_fund_prefetch_entry(int fund) {
    if (g_open && fund >= 0 && fund < g_fund_count) __builtin_prefetch(&g_funds[fund]);
}

namespace {
// The summary's fields, and the name when name is set, in one read.
FundSummary read_summary(int fund, char *name) {
    check_fund(fund, __LINE__);
    FundSummary s;
    memset(&s, 0, sizeof s);
    s.fund = (int16_t)fund;
    DbFieldRead reads[] = {{MF_FLD_GROUP, &s.group, (int)sizeof s.group},
                           {MF_FLD_OBJECTIVE, &s.objective, (int)sizeof s.objective},
                           {MF_FLD_MEASURES, s.measure, (int)sizeof s.measure},
                           {MF_FLD_FUND_NAME, name, MF_FUND_NAME_SIZE}};
    read_fund_fields(fund, name ? 4 : 3, reads);
    if (name) name[strnlen(name, MF_FUND_NAME_SIZE)] = '\0';
    return s;
}
} // namespace

FundSummary mf_fund_summary(int fund) {
    return read_summary(fund, nullptr);
}

FundSummary mf_fund_read(int fund, char *name) {
    return read_summary(fund, name);
}

MfFundDetail mf_fund_detail(int fund) {
    check_fund(fund, __LINE__);
    MfFundDetail d;
    memset(&d, 0, sizeof d);
    current_fund(fund);
    leave_fund();
    d_setor(MF_SET_DETAIL);
    if (d_findfm(MF_SET_DETAIL) == S_OKAY) memcpy(&d, read_record(), sizeof d);
    d.phone[sizeof d.phone - 1] = '\0';
    d.qualifier[sizeof d.qualifier - 1] = '\0';
    return d;
}

StrList *mf_note_read(int fund) {
    check_fund(fund, __LINE__);
    StrList *lines = sl_create();
    if (!lines) return nullptr;
    current_fund(fund);
    leave_fund();
    d_setor(MF_SET_NOTE);
    char buffer[MF_NOTE_READ];
    for (d_findfm(MF_SET_NOTE); db_status == S_OKAY; d_findnm(MF_SET_NOTE)) {
        copy_bounded(buffer, (const char *)read_field(MF_FLD_NOTE), MF_NOTE_READ - 1);
        if (!sl_append(lines, buffer, 0)) {
            sl_free(lines);
            return nullptr;
        }
    }
    return lines;
}

bool mf_note_write(int fund, StrList *lines) {
    check_fund(fund, __LINE__);
    current_fund(fund);
    leave_fund();
    // A write that fails (a full disk) undoes the whole note and is reported;
    // the program and the caller's text stay.
    d_write_errors(true);
    int16_t st = d_setor(MF_SET_NOTE);
    if (st == S_OKAY) st = d_delset(MF_SET_NOTE);
    for (StrEntry *e = lines ? sl_first(lines) : nullptr; st == S_OKAY && e;
         e = sl_next(lines, e)) {
        // The buffer is as large as any record, whatever size the note line has.
        memset(g_scratch, 0, sizeof g_scratch);
        const char *text = sl_text(e);
        memcpy(g_scratch, text, utf8_cut(text, MF_NOTE_WRITE));
        // d_fillnew makes the new line current; the fund stays the set's owner.
        st = d_fillnew(MF_REC_NOTE, g_scratch);
        if (st == S_OKAY) st = d_connect(MF_SET_NOTE);
    }
    if (st == S_OKAY) st = d_flush();
    d_write_errors(false);
    if (st == S_OKAY) return true;
    if (st == S_NOSPACE)
        tk_error_box("%s", text_or(7003, "Not enough disk space to save the note."));
    else
        error_box(7004, "The note could not be saved: error writing the database (%d).", (int)st);
    return false;
}
