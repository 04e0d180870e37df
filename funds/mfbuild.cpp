// mfbuild: the fund database's dictionary, ranks and records, written through
// the engine into a scratch folder and moved into place when complete.
#include "funds/mfbuild.h"

#include "db/db.h"
#include "db/dbbuild.h"
#include "support/messages.h"
#include "support/utf8.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Turns an MfbData into database files. mfb_write checks the references between funds, families
// and notes, builds the schema, lets the engine fill a new database in a scratch folder and then
// renames the files into the target folder, so a failure while records are added leaves the files
// there untouched. An engine failure comes back through trap and longjmp. mfb_table_order supplies
// the fund order for both mfb_rank and add_records. Ranks are stored as they stand in the data, so
// they must be set, as mfb_rank does, before mfb_write.
const char *const k_files[] = {"PVN.d00", "PVN.d01", "PVN.d02", "PVN.d03", "PVN.d04"};

// Fund record data as stored (fields 15-18 and the reserved fields).
struct __attribute__((packed)) FundData {
    char name[MF_FUND_NAME_SIZE];
    int16_t group;
    int16_t objective;
    float measure[MF_MEASURES];
};
// The ten floats and two int16 take 44 bytes, which leaves 64 for the name.
static_assert(sizeof(FundData) == 108);

struct NoteData {
    char text[MF_NOTE_WRITE];
};

// Defines files, records, fields and sets in a fixed order, because their numbers follow from it.
// Many numbers and sizes are compared with the expected constants along the way; a mismatch clears
// ok and the schema is dropped at the end.
DbbSchema *make_schema(std::string *error) {
    DbbSchema *s = dbb_new(MFB_PAGE_SIZE);
    if (!s) {
        *error = "out of memory";
        return nullptr;
    }
    int f[5];
    for (int i = 0; i < 5; i++)
        f[i] = dbb_file(s, k_files[i], 0, 0);
    // add_records uses the literal numbers 2 to 5 for family, fund, detail and rank, so the order
    // of these calls must stay, with the system record keeping its place as number 1.
    int version = dbb_record(s, f[0], false);
    int system = dbb_record(s, f[0], true);
    int family = dbb_record(s, f[0], false);
    int fund = dbb_record(s, f[1], false);
    int detail = dbb_record(s, f[2], false);
    int rank = dbb_record(s, f[3], false);
    int note = dbb_record(s, f[4], false);
    int ok = version == MF_REC_VERSION && note == MF_REC_NOTE;
    // Version record: fields 0-2.
    ok &= dbb_field(s, version, 'c', 16, 0) == 0;
    ok &= dbb_field(s, version, 's', 2, 0) == MF_FLD_YEAR;
    // Takes what the record has left: 18 bytes go to the two fields before it and 2 to each
    // reserved int16 added further down.
    dbb_field(s, version, 'C', MF_VERSION_SIZE - 18 - 2 * MFB_RESERVED_FIELDS, 0);
    // Family record: fields 3-8.
    dbb_field(s, family, 'c', MF_FAMILY_NAME_SIZE, 0);
    dbb_field(s, family, 'f', 4, 0);
    dbb_field(s, family, 'c', 24, 0);
    dbb_field(s, family, 'C', MF_FAMILY_FLAGS, 0);
    ok &= dbb_field(s, family, 'c', 24, 0) == MFB_FIELD_CITY;
    dbb_field(s, family, 'C', 11, 0);
    // Fund detail record: fields 9-14.
    dbb_field(s, detail, 'c', 16, 0);
    dbb_field(s, detail, 'f', 4, 0);
    dbb_field(s, detail, 'f', 12, 0);
    dbb_field(s, detail, 'f', 4, 0);
    dbb_field(s, detail, 's', 2, 0);
    dbb_field(s, detail, 'c', 36, 0);
    // Fund record: fields 15-18.
    ok &= dbb_field(s, fund, 'c', MF_FUND_NAME_SIZE, 0) == MF_FLD_FUND_NAME;
    ok &= dbb_field(s, fund, 's', 2, 0) == MF_FLD_GROUP;
    ok &= dbb_field(s, fund, 's', 2, 0) == MF_FLD_OBJECTIVE;
    ok &= dbb_field(s, fund, 'f', 4 * MF_MEASURES, 0) == MF_FLD_MEASURES;
    // Fields 19-29: reserved, at the end of the version record (they keep the
    // fund record small, so more funds share a page).
    for (int i = 0; i < MFB_RESERVED_FIELDS; i++)
        dbb_field(s, version, 's', 2, 0);
    ok &= dbb_field(s, rank, 's', 2 * MF_MEASURES, 0) == MF_FLD_RANKS;
    ok &= dbb_field(s, note, 'c', MF_NOTE_WRITE, 0) == MF_FLD_NOTE;
    // Sets 0-6.
    ok &= dbb_set(s, 'l', system) == MF_SET_VERSION;
    dbb_member(s, MF_SET_VERSION, version);
    dbb_set(s, 'l', system);
    dbb_member(s, MF_SET_FAMILIES, family);
    dbb_set(s, 'l', system);
    dbb_member(s, MF_SET_FUNDS, fund);
    dbb_set(s, 'l', fund);
    dbb_member(s, MF_SET_DETAIL, detail);
    dbb_set(s, 'l', fund);
    dbb_member(s, MF_SET_RANK, rank);
    dbb_set(s, 'l', family);
    dbb_member(s, MF_SET_FAM_FUNDS, fund);
    ok &= dbb_set(s, 'l', fund) == MF_SET_NOTE;
    ok &= dbb_member(s, MF_SET_NOTE, note) >= 0;
    ok &= dbb_data_size(s, version) == MF_VERSION_SIZE;
    ok &= dbb_data_size(s, family) == MF_FAMILY_SIZE;
    ok &= dbb_data_size(s, fund) == (int)sizeof(FundData);
    ok &= dbb_data_size(s, detail) == MF_DETAIL_SIZE;
    if (!ok) {
        *error = std::string("database layout: ") + dbb_error();
        dbb_free(s);
        return nullptr;
    }
    return s;
}

jmp_buf g_trap_jump;
std::string g_trap_text;

// Does not return to the engine: control reappears at the setjmp in mfb_write with the value 1, so
// the text is saved first.
void trap(int status, const char *text) {
    g_trap_text = text ? text : "fatal error";
    longjmp(g_trap_jump, 1);
}

// Serves failure and success alike: unlink results are ignored because files may have been moved
// away or never made. rmdir needs an empty folder and so comes last.
void remove_scratch(const std::string &scratch) {
    unlink((scratch + "/PVN.dbd").c_str());
    for (const char *f : k_files)
        unlink((scratch + "/" + f).c_str());
    // The engine's lock files (and a journal) beside the first data file.
    for (const char *ext : {".lck", ".lcs", ".jnl"})
        unlink((scratch + "/" + k_files[0] + ext).c_str());
    rmdir(scratch.c_str());
}

DB_ADDR current(void) {
    DB_ADDR a = 0;
    d_crget(&a);
    return a;
}

// The note lines of the fund at address fund, in order.
void add_note(DB_ADDR fund, const std::vector<std::string> &lines) {
    if (lines.empty()) return;
    // The last insert left another record current, and d_setor takes the owner from the current
    // record.
    d_crset(&fund);
    d_setor(MF_SET_NOTE);
    for (const std::string &line : lines) {
        NoteData n;
        memset(&n, 0, sizeof n);
        // The limit passed is the smaller of line and field length; the cleared struct pads a
        // short line with zeros.
        memcpy(n.text, line.data(), utf8_cut(line.c_str(), std::min(line.size(), sizeof n.text)));
        d_fillnew(MF_REC_NOTE, &n);
        d_connect(MF_SET_NOTE);
    }
}

// Adds every record; runs in the scratch folder with the database open.
void add_records(const MfbData &data) {
    MfVersionRecord v;
    memset(&v, 0, sizeof v);
    strcpy(v.tag, MF_VERSION_TAG);
    v.year = data.year;
    snprintf(v.note, sizeof v.note, "%s", data.note.c_str());
    d_fillnew(MF_REC_VERSION, &v);
    d_connect(MF_SET_VERSION);

    std::vector<DB_ADDR> family_addr(data.families.size());
    for (size_t i = 0; i < data.families.size(); i++) {
        d_fillnew(2, &data.families[i]);
        d_connect(MF_SET_FAMILIES);
        // Families are stored in input order; the address kept under the input index lets funds
        // find their owner by f.family.
        family_addr[i] = current();
    }
    std::vector<int> order = mfb_table_order(data);
    int last_family = -1;
    for (int index : order) {
        const MfbFund &f = data.funds[(size_t)index];
        // Table order keeps a family's funds together, so the owner changes once per family; the
        // starting -1 makes the first fund set it.
        if (f.family != last_family) {
            d_crset(&family_addr[(size_t)f.family]);
            d_setor(MF_SET_FAM_FUNDS);
            last_family = f.family;
        }
        FundData fd;
        memset(&fd, 0, sizeof fd);
        memcpy(fd.name, f.name, sizeof fd.name);
        fd.group = f.group;
        fd.objective = f.objective;
        memcpy(fd.measure, f.measure, sizeof fd.measure);
        d_fillnew(3, &fd);
        // Kept because the rank and note sets need the fund current again after other records have
        // been added.
        DB_ADDR fund = current();
        d_connect(MF_SET_FAM_FUNDS);
        d_connect(MF_SET_FUNDS);
        d_setor(MF_SET_DETAIL);
        d_fillnew(4, &f.detail);
        d_connect(MF_SET_DETAIL);
        d_crset(&fund);
        d_setor(MF_SET_RANK);
        d_fillnew(5, f.rank);
        d_connect(MF_SET_RANK);
        // Notes are looked up by input index, not table position, and the notes vector may be
        // shorter than the funds.
        if ((size_t)index < data.notes.size()) add_note(fund, data.notes[(size_t)index]);
    }
}

} // namespace

bool mfb_higher_first(int k) {
    return !(k == MF_LOAD || k == MF_EXPENSE || k == MF_MININV);
}

void mfb_rank(MfbData *data) {
    size_t n = data->funds.size();
    // Equal values keep the table order, the order every fund list starts from.
    const std::vector<int> table = mfb_table_order(*data);
    std::vector<int> order(n);
    for (int k = 0; k < MF_MEASURES; k++) {
        // Starts afresh for each measure; otherwise ties would keep the order of the measure
        // before.
        order = table;
        bool higher = mfb_higher_first(k);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            float x = data->funds[(size_t)a].measure[k], y = data->funds[(size_t)b].measure[k];
            bool nx = mf_is_na(x), ny = mf_is_na(y);
            if (nx || ny) return !nx && ny; // values before missing values
            return higher ? x > y : x < y;
        });
        // Higher first, the values 5, missing, 9, 5 in table order sort to funds 2, 0, 3, 1, so
        // the ranks are 1, 3, 0, 2.
        for (size_t pos = 0; pos < n; pos++)
            data->funds[(size_t)order[pos]].rank[k] = (int16_t)std::min<size_t>(pos, 0x7FFF);
    }
}

std::vector<int> mfb_table_order(const MfbData &data) {
    std::vector<int> fam(data.families.size());
    for (size_t i = 0; i < fam.size(); i++)
        fam[i] = (int)i;
    auto name = [&](int i) { return data.families[(size_t)i].name; };
    std::stable_sort(fam.begin(), fam.end(), [&](int a, int b) {
        // The length limit allows for a name that fills its field without a terminator.
        return strncmp(name(a), name(b), MF_FAMILY_NAME_SIZE) < 0;
    });
    // Inverts fam: for Beta, Gamma, Alpha the sorted list is 2, 0, 1 and the positions are 1, 2,
    // 0.
    std::vector<int> position(fam.size());
    for (size_t p = 0; p < fam.size(); p++)
        position[(size_t)fam[p]] = (int)p;
    std::vector<int> order(data.funds.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = (int)i;
    // A fund naming no family (which mfb_write refuses) goes last.
    auto place = [&](int i) {
        int f = data.funds[(size_t)i].family;
        return f >= 0 && (size_t)f < position.size() ? position[(size_t)f] : (int)position.size();
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return place(a) < place(b); });
    return order;
}

bool mfb_write(const MfbData &data, const std::string &dir, std::string *error) {
    // Family numbers and ranks are kept as int16, which ends at 32767.
    if (data.funds.size() > 0x7FFF || data.families.size() > 0x7FFF) {
        *error = "a database holds at most 32767 funds and 32767 families";
        return false;
    }
    if (data.notes.size() > data.funds.size()) {
        *error = "a note names no fund";
        return false;
    }
    for (const MfbFund &f : data.funds) {
        if (f.family < 0 || (size_t)f.family >= data.families.size()) {
            *error = "a fund names no family";
            return false;
        }
    }
    DbbSchema *schema = make_schema(error);
    if (!schema) return false;
    // Placed inside dir so that the renames at the end stay within one file system, where rename
    // works.
    std::string pattern = dir + "/.pvndb-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        *error = "cannot create a scratch folder in " + dir;
        dbb_free(schema);
        return false;
    }
    std::string scratch = buf.data();
    int written = dbb_write(schema, scratch.c_str(), "PVN");
    dbb_free(schema);
    if (written != 0) {
        *error = dbb_error();
        remove_scratch(scratch);
        return false;
    }

    char old_cwd[4096];
    if (!getcwd(old_cwd, sizeof old_cwd) || chdir(scratch.c_str()) != 0) {
        *error = "cannot enter " + scratch;
        remove_scratch(scratch);
        return false;
    }
    // The data files are found in the current folder only while writing.
    const char *dbf = getenv("DBFPATH");
    // Copied, since unsetenv may invalidate the pointer; afterwards dbf just tells whether there
    // was a value.
    std::string saved_dbf = dbf ? dbf : "";
    unsetenv("DBFPATH");
    // Changed after setjmp, so without volatile its value would be indeterminate after a longjmp.
    volatile bool ok = false;
    fatal_set_trap(trap);
    if (setjmp(g_trap_jump) == 0) {
        if (d_open("./PVN", "x") != S_OKAY) {
            *error = "the new database cannot be opened";
        } else {
            add_records(data);
            d_close();
            ok = true;
        }
    } else {
        d_reset();
        *error = g_trap_text;
    }
    // g_trap_jump is of no use once this function returns, so the trap must not stay installed.
    fatal_set_trap(nullptr);
    if (dbf) setenv("DBFPATH", saved_dbf.c_str(), 1);
    // Comes before the renames because dir and scratch may be relative to the old folder. An
    // earlier error text is kept.
    if (chdir(old_cwd) != 0 && ok) {
        *error = "cannot return to the working folder";
        ok = false;
    }
    if (ok) {
        const char *names[] = {"PVN.dbd",  k_files[0], k_files[1],
                               k_files[2], k_files[3], k_files[4]};
        for (const char *n : names) {
            if (rename((scratch + "/" + n).c_str(), (dir + "/" + n).c_str()) != 0) {
                *error = std::string("cannot move ") + n + " into " + dir;
                ok = false;
                break;
            }
        }
    }
    remove_scratch(scratch);
    return ok;
}
