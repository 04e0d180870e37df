// check_program: the program's view of a database image (see check.h).
//
// The loader and the accessors run unchanged over the image: the engine's
// file calls are served from memory (nothing is read twice, nothing can be
// written), and a fatal stop is trapped and reported as the problem it is.
#include "check.h"

#include "db/db.h"
#include "db/dbfile.h"
#include "db/dbformat.h"
#include "funds/mfdata.h"
#include "ports/headless/headless.h"
#include "support/messages.h"
#include "support/strlist.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <unistd.h>

namespace {

// ---- The engine's file calls over the image ----

const CheckImage *g_image = nullptr;
std::vector<const std::string *> g_fds; // handle - k_fd0: the bytes (nullptr: a lock file)
constexpr int k_fd0 = 1000;

const std::string *bytes_of(int fd) {
    size_t i = (size_t)(fd - k_fd0);
    return fd >= k_fd0 && i < g_fds.size() ? g_fds[i] : nullptr;
}

int m_open(const char *path, int mode) {
    const char *slash = strrchr(path, '/');
    std::string name = slash ? slash + 1 : path;
    const std::string *bytes = nullptr;
    if (mode != DBF_LOCKFILE) {
        if (name == "PVN.dbd") bytes = &g_image->dict;
        for (const auto &f : g_image->files)
            if (f.first == name) bytes = &f.second;
        if (!bytes || mode == DBF_CREATE) {
            errno = bytes ? EROFS : ENOENT;
            return -1;
        }
    }
    g_fds.push_back(bytes);
    return k_fd0 + (int)g_fds.size() - 1;
}
int m_close(int) {
    return 0;
}
long m_pread(int fd, void *buf, size_t n, int64_t offset) {
    const std::string *b = bytes_of(fd);
    if (!b || offset < 0) return -1;
    if ((uint64_t)offset >= b->size()) return 0;
    size_t got = std::min(n, b->size() - (size_t)offset);
    memcpy(buf, b->data() + offset, got);
    return (long)got;
}
long m_pwrite(int, const void *, size_t, int64_t) {
    errno = EROFS;
    return -1;
}
int m_fsync(int) {
    return 0;
}
int64_t m_size(int fd) {
    const std::string *b = bytes_of(fd);
    return b ? (int64_t)b->size() : -1;
}
int m_fail(int, int64_t) {
    return -1;
}
int m_unlink(const char *) {
    return -1;
}
int m_syncdir(const char *) {
    return 0;
}
int m_lock(int, int) {
    return 0;
}
// The image's bytes in place: the engine reads its records without copying
// each page into its cache.
const uint8_t *m_view(int fd, int64_t offset, size_t n) {
    const std::string *b = bytes_of(fd);
    if (!b || offset < 0 || (uint64_t)offset > b->size() || n > b->size() - (size_t)offset)
        return nullptr;
    return (const uint8_t *)b->data() + offset;
}
const DbFileOps k_image_ops = {m_open, m_close,  m_pread,   m_pwrite, m_fsync, m_size,
                               m_fail, m_unlink, m_syncdir, m_lock,   m_view};

// ---- Fatal stops become problems ----

jmp_buf g_jump;
std::string g_fatal;
void trap(int, const char *text) {
    g_fatal = text ? text : "a fatal stop";
    longjmp(g_jump, 1);
}

// ---- What the note save needs ----

struct Tables {
    DbHeader h{};
    std::vector<DbRecordEntry> records;
    std::vector<DbFieldEntry> fields;
    std::vector<DbSetEntry> sets;
    std::vector<DbMemberEntry> members;
};

Tables parse(const std::string &dict) {
    Tables t;
    memcpy(&t.h, dict.data(), sizeof t.h);
    size_t at = sizeof t.h + (size_t)t.h.file_count * sizeof(DbFileEntry);
    auto take = [&](auto *v, int n) {
        v->resize((size_t)n);
        memcpy(v->data(), dict.data() + at, (size_t)n * sizeof((*v)[0]));
        at += (size_t)n * sizeof((*v)[0]);
    };
    take(&t.records, t.h.record_count);
    take(&t.fields, t.h.field_count);
    take(&t.sets, t.h.set_count);
    take(&t.members, t.h.member_count);
    return t;
}

// Saving a note makes a record of type 6, connects it in set 6 under the
// fund and reads its text as field 31: -3, -19 or -5 would end the program.
void check_note_layout(const Tables &t, const std::function<void(const std::string &)> &problem) {
    if (t.h.record_count <= MF_REC_NOTE || t.h.set_count <= MF_SET_NOTE ||
        t.h.field_count <= MF_FLD_NOTE) {
        problem("no note line record type, set or field: saving a note would stop the program");
        return;
    }
    const DbSetEntry &notes = t.sets[MF_SET_NOTE];
    bool member = false;
    for (int i = 0; i < notes.member_num; i++)
        member |= t.members[(size_t)(notes.members + i)].rectype == MF_REC_NOTE;
    if (!member)
        problem(
            "record type 6 is not a member type of set 6: saving a note would stop the program");
    if (t.fields[MF_FLD_NOTE].rectype != MF_REC_NOTE)
        problem("field 31 belongs to record type " + std::to_string(t.fields[MF_FLD_NOTE].rectype) +
                ", not 6: notes could not be read");
    const DbSetEntry &fam_funds = t.sets[MF_SET_FAM_FUNDS];
    for (int i = 0; i < fam_funds.member_num; i++)
        if (t.members[(size_t)(fam_funds.members + i)].rectype != notes.owner)
            problem(
                "set 6 is not owned by the fund record type: saving a note would stop the program");
    if (t.records[MF_REC_NOTE].length - t.records[MF_REC_NOTE].data < MF_NOTE_WRITE)
        problem("the note line record holds fewer than " + std::to_string(MF_NOTE_WRITE) +
                " bytes");
}

// ---- The ranks agree with the measures ----

// measures: every fund's ten measures, fund by fund. The ranks of a measure
// are distinct positions 0..n-1, the funds with a value first; in rank order
// the values go one way (which way is the data's choice).
void check_ranks(const std::vector<float> &measures,
                 const std::function<void(const std::string &)> &problem) {
    int n = mf_fund_count();
    std::vector<int> by_rank((size_t)n);
    for (int k = 0; k < MF_MEASURES; k++) {
        std::string what = "measure " + std::to_string(k) + ": ";
        std::fill(by_rank.begin(), by_rank.end(), -1);
        int count = mf_measure_count(k), bad = 0;
        for (int i = 0; i < n && bad < 3; i++) {
            int r = mf_fund_rank(i, k);
            bool na = mf_is_na(measures[(size_t)i * MF_MEASURES + (size_t)k]);
            const char *fault = r < 0 || r >= n           ? " is out of range"
                                : by_rank[(size_t)r] >= 0 ? " is held twice"
                                : na && r < count   ? " without a value comes before funds with one"
                                : !na && r >= count ? " with a value comes after funds without one"
                                                    : nullptr;
            if (fault) {
                problem(what + "fund " + std::to_string(i) + " rank " + std::to_string(r) + fault);
                bad++;
            } else {
                by_rank[(size_t)r] = i;
            }
        }
        if (bad) continue;
        int direction = 0;
        for (int r = 1; r < count; r++) {
            float a = measures[(size_t)by_rank[(size_t)r - 1] * MF_MEASURES + (size_t)k];
            float b = measures[(size_t)by_rank[(size_t)r] * MF_MEASURES + (size_t)k];
            int d = a < b ? 1 : a > b ? -1 : 0;
            if (d == 0) continue;
            if (direction == 0) direction = d;
            if (d != direction) {
                problem(what + "ranks " + std::to_string(r - 1) + " and " + std::to_string(r) +
                        " are in the wrong order for their values");
                break;
            }
        }
    }
}

// Removes the dump files a trapped stop wrote, then the folder.
void remove_folder(const std::string &dir) {
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

} // namespace

void check_program(const CheckImage &image,
                   const std::function<void(const std::string &)> &problem) {
    Tables t = parse(image.dict);
    check_note_layout(t, problem);

    // The loader runs in a scratch folder of its own, where a fatal stop
    // leaves its dump file, found only through the image.
    char cwd[4096];
    char scratch[] = "/tmp/pvndb-check-XXXXXX";
    if (!getcwd(cwd, sizeof cwd) || !mkdtemp(scratch) || chdir(scratch) != 0) {
        problem("cannot make a scratch folder for the program's check");
        return;
    }
    unsetenv("DBDPATH");
    unsetenv("DBFPATH");
    g_image = &image;
    g_fds.clear();
    dbf_set_ops(&k_image_ops);
    hl_clear_boxes();
    static std::string where;
    where = "opening it";
    fatal_set_trap(trap);
    if (setjmp(g_jump) == 0) {
        mf_set_read_only(true);
        if (!mf_open()) {
            problem("the program refuses it: " +
                    (hl_boxes().empty() ? std::string("it cannot be opened") : hl_boxes().back()));
        } else {
            where = "reading the data year";
            mf_data_year();
            for (int f = 0; f < mf_family_count(); f++) {
                where = "reading family " + std::to_string(f);
                mf_family_record(f);
            }
            char name[MF_FUND_NAME_SIZE + 1];
            std::vector<float> measures((size_t)mf_fund_count() * MF_MEASURES);
            for (int i = 0; i < mf_fund_count(); i++) {
                where = "reading fund " + std::to_string(i);
                mf_fund_name(i, name);
                FundSummary s = mf_fund_summary(i);
                memcpy(&measures[(size_t)i * MF_MEASURES], s.measure, sizeof s.measure);
                mf_fund_detail(i);
                sl_free(mf_note_read(i));
                if (s.group < 0 || s.group >= MF_GROUPS || s.objective < 0 ||
                    s.objective >= MF_OBJECTIVES)
                    problem("fund " + std::to_string(i) + ": objective " +
                            std::to_string(s.objective) + " of group " + std::to_string(s.group) +
                            " is not one the program knows");
            }
            where = "comparing ranks and measures";
            check_ranks(measures, problem);
        }
    } else {
        problem("the program stops " + where + ": " + g_fatal);
        d_reset();
    }
    fatal_set_trap(nullptr);
    mf_close();
    dbf_set_ops(nullptr);
    g_image = nullptr;
    if (chdir(cwd) != 0) problem("cannot return to " + std::string(cwd));
    remove_folder(scratch);
}
