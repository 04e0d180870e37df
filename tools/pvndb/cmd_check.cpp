// pvndb check: a check of a database, read once straight from its files.
//
// Each file is read into memory once (only regular files). An interrupted
// save's journal is applied to that image as the next open would, and said
// so; the database is then checked as it will be. The dictionary's tables
// must fit and agree with each other; every slot in use must carry a valid
// type and its own address; every set chain must link back and forth, name
// its owner, stay within its member types and hold as many members as its
// count says; every connected member must be on its owner's chain; every freed
// slot must be on its file's delete chain exactly once. Then the fund
// database's own rules: the version record, and the funds reached through the
// families equal to the fund set's count. Last, what the program relies on
// (check_program.cpp). Nothing is written. Exit status 0 only when the
// database is sound.
#include "check.h"
#include "commands.h"

#include "db/dbfile.h"
#include "db/dbformat.h"
#include "db/dbint.h"
#include "funds/mfdata.h"
#include "support/regfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One data file held whole, page zero included. dchain and next are copies of page zero's first
// eight bytes, and load_files fills them only after the journal has been applied. Slots are
// numbered from 1, and those that exist are 1 to next - 1.
struct DataFile {
    std::string name;
    std::string bytes;
    int slots = 0, slot_size = 0;
    int32_t dchain = 0, next = 0;
    std::vector<uint32_t> visited; // per slot: one bit per set it was reached in as a member
};

// A file image of megabytes is asked to be backed by large pages before it is
// first written, so filling it costs a few page faults instead of one per
// page (only a hint: where the system has none, nothing changes).
void advise_large(char *p, size_t n) {
#ifdef MADV_HUGEPAGE
    // sysconf returns -1 when it cannot tell, and 4096 then stands in for the page size.
    long size = sysconf(_SC_PAGESIZE);
    const uintptr_t page = size > 0 ? (uintptr_t)size : 4096;
    // madvise wants a page-aligned start, so the range shrinks inward to whole pages and leaves
    // alone the edge pages, which may hold other heap data. With 4096-byte pages, p = 4112 and n =
    // 3145728 give start 8192 and end 3149824.
    uintptr_t start = ((uintptr_t)p + page - 1) & ~(page - 1),
              end = ((uintptr_t)p + n) & ~(page - 1);
    if (n >= ((size_t)2 << 20) && end > start) madvise((void *)start, end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}

// The whole of a regular file, at most max bytes (false with why). Through
// the engine's own file calls, which open regular files only.
bool read_regular(const std::string &path, size_t max, std::string *bytes, std::string *why) {
    const DbFileOps *ops = dbf_default_ops();
    int fd = ops->open(path.c_str(), DBF_READ);
    // errno is read straight after the failed open, before another call can change it.
    if (fd < 0) {
        *why = errno == REG_NOT_REGULAR ? "not a regular file"
               : errno == ENOENT        ? "missing"
                                        : strerror(errno);
        return false;
    }
    int64_t size = ops->size(fd);
    // The size is bounded before any memory is asked for, so an oversized file fails without being
    // loaded.
    bool ok = size >= 0 && (uint64_t)size <= max;
    if (!ok) *why = "longer than the format allows";
    if (ok) {
        // The order matters: reserve fixes the buffer's address without writing to it, the hint is
        // given for that address, and resize then writes the zeros that bring the pages in. The
        // reserved capacity keeps resize from moving the buffer.
        bytes->reserve((size_t)size);
        advise_large(bytes->data(), (size_t)size);
        bytes->resize((size_t)size);
        // A short read counts as a failure, for instance when the file shrank after its size was
        // taken.
        ok = dbf_read_full(fd, bytes->data(), bytes->size(), 0) == (long)bytes->size();
        if (!ok) *why = "cannot be read";
    }
    ops->close(fd);
    return ok;
}

// The largest dictionary the format can describe: every count at most 32767.
constexpr size_t k_dict_max =
    sizeof(DbHeader) + 32767 * (sizeof(DbFileEntry) + sizeof(DbRecordEntry) + sizeof(DbFieldEntry) +
                                sizeof(DbSetEntry) + sizeof(DbMemberEntry) + sizeof(DbSortEntry));
// A data file: at most 2^24 slots of at least one per page of at most 32 KB.
constexpr size_t k_file_max = ((size_t)DB_MAX_SLOT + 2) * 32768;

// The stages run in order: load_dictionary, read_files, apply_journal, load_files,
// check_slots_and_chains, check_fund_rules. Each later stage indexes tables and slots without
// testing again what an earlier one established, so a stage that returns false must end the run.
struct Checker {
    std::string dir;
    std::string dict;
    int problems = 0;
    bool pending = false; // an interrupted save's journal was applied
    DbHeader h{};
    // The six tables are kept in the order in which they lie in the dictionary.
    std::vector<DbFileEntry> files;
    std::vector<DbRecordEntry> records;
    std::vector<DbFieldEntry> fields;
    std::vector<DbSetEntry> sets;
    std::vector<DbMemberEntry> members;
    std::vector<DbSortEntry> sorts;
    // Runs parallel to files: the index is the file number found in the top byte of a record
    // address.
    std::vector<DataFile> data;

    void problem(const std::string &what) {
        // Only the first 50 findings are printed, but the count goes on, because both the verdict
        // and the closing total depend on it.
        if (problems < 50) fprintf(stderr, "pvndb: %s\n", what.c_str());
        problems++;
    }

    // Copies the next table out of the dictionary and moves *at past it. On failure neither *at
    // nor *out changes. The bytes are copied, not cast in place, since a table may start at an
    // address not aligned for T.
    template <class T>
    bool table(const std::string &dict, size_t *at, int count, std::vector<T> *out) {
        if (count < 0 || *at + (size_t)count * sizeof(T) > dict.size()) return false;
        out->resize((size_t)count);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (count) memcpy(out->data(), dict.data() + *at, (size_t)count * sizeof(T));
        *at += (size_t)count * sizeof(T);
        return true;
    }

    // Returns false when a finding would make later indexing go out of bounds. Trailing bytes, an
    // unknown set order and a bad sort entry are reported without stopping, because no later stage
    // of Checker uses them.
    bool load_dictionary() {
        std::string why;
        if (!read_regular(dir + "/PVN.dbd", k_dict_max, &dict, &why)) {
            problem("PVN.dbd in " + dir + ": " + why);
            return false;
        }
        if (dict.size() < sizeof h) {
            problem("PVN.dbd: shorter than its header");
            return false;
        }
        memcpy(&h, dict.data(), sizeof h);
        size_t at = sizeof h;
        // Each call starts where the one before ended, so the order of the calls is the file's
        // layout. The chain stops at the first table that does not fit, since the position of the
        // next would then be unknown.
        if (!table(dict, &at, h.file_count, &files) ||
            !table(dict, &at, h.record_count, &records) ||
            !table(dict, &at, h.field_count, &fields) || !table(dict, &at, h.set_count, &sets) ||
            !table(dict, &at, h.member_count, &members) ||
            !table(dict, &at, h.sort_count, &sorts)) {
            problem("PVN.dbd: a table count goes past the end of the file");
            return false;
        }
        if (at != dict.size()) problem("PVN.dbd: bytes follow the last table");
        // A page must have room beyond its header, or no slot could lie on it.
        if (h.page_size <= PAGE_HEADER) {
            problem("PVN.dbd: page size " + std::to_string(h.page_size));
            return false;
        }
        bool ok = true;
        for (size_t i = 0; i < files.size(); i++) {
            const DbFileEntry &f = files[i];
            std::string where = "PVN.dbd file " + std::to_string(i) + ": ";
            // The terminator is looked for within the array first; the string calls that follow
            // would otherwise run past the end of the name.
            if (!memchr(f.name, 0, sizeof f.name)) {
                problem(where + "name not terminated");
                ok = false;
            } else if (!f.name[0] || strchr(f.name, '/') || !strcmp(f.name, ".") ||
                       !strcmp(f.name, "..")) {
                // The name is appended to the folder to make a path, so a slash or a dot name
                // would lead somewhere other than a file in that folder.
                problem(where + "\"" + f.name + "\" is not a plain file name in the folder");
                ok = false;
            } else if (f.slots <= 0 || f.slot_size < SLOT_HEADER ||
                       (long)f.slots * f.slot_size + PAGE_HEADER > h.page_size) {
                // slots is a divisor in slot() and load_files, so zero must stop the run here. The
                // header and all slots of a page must also fit in page_size, which keeps every
                // computed slot inside its own page.
                problem(where + "slots do not fit a page");
                ok = false;
            }
        }
        for (size_t t = 0; t < records.size(); t++) {
            const DbRecordEntry &r = records[t];
            std::string where = "PVN.dbd record type " + std::to_string(t) + ": ";
            // The file number is tested first because the next branch uses it as an index. A
            // record must fit its file's slot, and its data must begin after the slot header,
            // where the type and the slot's own address are kept.
            if (r.file < 0 || r.file >= h.file_count) {
                problem(where + "file number out of range");
                ok = false;
            } else if (r.length > files[(size_t)r.file].slot_size || r.data < SLOT_HEADER ||
                       r.data > r.length) {
                problem(where + "length or data offset does not fit its slot");
                ok = false;
            }
        }
        // The loops below measure offsets against record lengths, which mean something only once
        // each record is known to fit its slot.
        if (!ok) return false;
        for (size_t i = 0; i < fields.size(); i++) {
            const DbFieldEntry &f = fields[i];
            // The record type is tested before it indexes records. A field must lie between its
            // record's data offset and its length; a length of zero is accepted.
            if (f.rectype < 0 || f.rectype >= h.record_count || f.length < 0 ||
                f.offset < records[(size_t)f.rectype].data ||
                f.offset + f.length > records[(size_t)f.rectype].length) {
                problem("PVN.dbd field " + std::to_string(i) + ": outside its record");
                ok = false;
            }
        }
        for (size_t i = 0; i < sets.size(); i++) {
            const DbSetEntry &s = sets[i];
            std::string where = "PVN.dbd set " + std::to_string(i) + ": ";
            // strchr also finds the string's terminating zero, so an order of 0 needs its own
            // test.
            if (!strchr("flnad", s.order) || s.order == 0) problem(where + "unknown order");
            // The owner's record must have room for a whole DbSetPtr at the set's offset, because
            // walk copies one from there without a further test. The set's run of member entries
            // must lie inside the member table; an empty run is allowed.
            if (s.owner < 0 || s.owner >= h.record_count ||
                s.offset + (int)sizeof(DbSetPtr) > records[(size_t)s.owner].length ||
                s.offset < SLOT_HEADER || s.members < 0 || s.member_num < 0 ||
                s.members + s.member_num > h.member_count) {
                problem(where + "owner or member entries out of range");
                ok = false;
            }
        }
        for (size_t i = 0; i < members.size(); i++) {
            const DbMemberEntry &m = members[i];
            // The same holds on the member side: a whole DbMemPtr must fit in the record at this
            // offset, since walk and the second pass over the slots copy it unchecked.
            if (m.rectype < 0 || m.rectype >= h.record_count || m.offset < SLOT_HEADER ||
                m.offset + (int)sizeof(DbMemPtr) > records[(size_t)m.rectype].length ||
                m.sorts < 0 || m.sort_num < 0 || m.sorts + m.sort_num > h.sort_count) {
                problem("PVN.dbd member entry " + std::to_string(i) + ": out of range");
                ok = false;
            }
        }
        for (size_t i = 0; i < sorts.size(); i++)
            if (sorts[i].field < 0 || sorts[i].field >= h.field_count || sorts[i].set < 0 ||
                sorts[i].set >= h.set_count)
                problem("PVN.dbd sort entry " + std::to_string(i) + ": out of range");
        return ok;
    }

    // Goes on after a file that fails, so one run names each file that is missing or unreadable.
    bool read_files() {
        bool ok = true;
        data.resize(files.size());
        for (size_t i = 0; i < files.size(); i++) {
            DataFile &d = data[i];
            d.name = files[i].name;
            d.slots = files[i].slots;
            d.slot_size = files[i].slot_size;
            std::string why;
            if (!read_regular(dir + "/" + d.name, k_file_max, &d.bytes, &why)) {
                problem(d.name + ": " + why);
                ok = false;
            }
        }
        return ok;
    }

    // Applies an interrupted save's journal to the image, as the next open
    // will: the original page images back in place, each file cut to the
    // size it had before the save.
    void apply_journal() {
        // The journal takes its name from the first data file, so without files there is none to
        // look for.
        if (files.empty()) return;
        std::string path = dir + "/" + data[0].name + ".jnl";
        int fd = dbf_default_ops()->open(path.c_str(), DBF_READ);
        if (fd < 0) return;
        // -1 marks a file for which the journal gives no size; such a file is not cut.
        std::vector<int64_t> sizes(data.size(), -1);
        std::vector<uint8_t> scratch((size_t)h.page_size);
        struct Ctx {
            Checker *c;
            std::vector<int64_t> *sizes;
        } ctx = {this, &sizes};
        // jnl_scan takes a plain function and a context pointer, so the lambda captures nothing
        // and reaches the checker and the sizes through Ctx.
        auto entry = [](void *p, uint32_t kind, int file, int64_t value, const uint8_t *bytes,
                        uint32_t length) {
            Ctx *x = (Ctx *)p;
            std::string &b = x->c->data[(size_t)file].bytes;
            if (kind == JNL_SIZE) {
                // The first size given for a file is kept and later ones are ignored.
                if ((*x->sizes)[(size_t)file] < 0) (*x->sizes)[(size_t)file] = value;
                return true;
            }
            // For a page image, value is a page number: page 3 with a page size of 1024 goes to
            // byte 3072. The bound is tested before the buffer grows.
            size_t at = (size_t)value * (size_t)x->c->h.page_size;
            if (at + length > k_file_max) return false;
            // The page may lie beyond the present end of the file, so the image grows to take it.
            if (b.size() < at + length) b.resize(at + length);
            memcpy(&b[at], bytes, length);
            return true;
        };
        pending = jnl_scan(fd, h.page_size, h.file_count, scratch.data(), entry, &ctx);
        dbf_default_ops()->close(fd);
        // The cut waits until all page images are in, because placing one may have lengthened the
        // file. A recorded size larger than the image is not applied; load_files then judges the
        // length as it stands.
        for (size_t i = 0; i < data.size(); i++)
            if (sizes[i] >= 0 && (uint64_t)sizes[i] <= data[i].bytes.size())
                data[i].bytes.resize((size_t)sizes[i]);
    }

    bool load_files() {
        bool ok = true;
        for (size_t i = 0; i < files.size(); i++) {
            DataFile &d = data[i];
            if (d.bytes.size() < 8) {
                problem(d.name + ": no page zero");
                ok = false;
                continue;
            }
            // Page zero is read only now because the journal may have put back an older copy of
            // it.
            memcpy(&d.dchain, d.bytes.data(), 4);
            memcpy(&d.next, d.bytes.data() + 4, 4);
            // next is 1 for a file that has no slots yet.
            if (d.next < 1 || d.next > DB_MAX_SLOT) {
                problem(d.name + ": next slot " + std::to_string(d.next) + " out of range");
                ok = false;
                continue;
            }
            // Counts page zero plus the pages that hold slots 1 to next - 1. With 10 slots a page,
            // next = 1 needs 1 page, next = 2 or 11 needs 2, and next = 12 needs 3. slot() relies
            // on this length and tests nothing itself.
            long pages = d.next > 1 ? (d.next - 2) / d.slots + 2 : 1;
            if ((long)d.bytes.size() < pages * h.page_size) {
                problem(d.name + ": shorter than its " + std::to_string(d.next - 1) + " slots");
                ok = false;
                continue;
            }
            // Indexed by slot number, so entry 0 stays unused.
            d.visited.assign((size_t)d.next, 0);
        }
        return ok;
    }

    // The slot's bytes in the image, for n from 1 to next - 1 only. Slots begin on page 1: with 10
    // a page, slot 12 is on page 2, one slot_size past the page header.
    const char *slot(int file, int32_t n) const {
        const DataFile &d = data[(size_t)file];
        long page = (n - 1) / d.slots + 1;
        long off = PAGE_HEADER + (long)((n - 1) % d.slots) * d.slot_size;
        return d.bytes.data() + page * h.page_size + off;
    }
    // The type is the slot's first two bytes, copied because the slot may not be aligned. A
    // negative type marks a freed slot.
    int16_t type_at(int file, int32_t n) const {
        int16_t t;
        memcpy(&t, slot(file, n), 2);
        return t;
    }
    // A valid address of a slot in use, or a message.
    bool in_use(uint32_t a, std::string *why) const {
        // An address holds the file number in its top 8 bits and the slot in the lower 24:
        // 0x02000005 is slot 5 of file 2. Slot 0 names no record, and the null address 0 fails
        // here too.
        int file = (int)(a >> 24);
        int32_t n = (int32_t)(a & 0xFFFFFF);
        if (file >= h.file_count || n == 0 || n >= data[(size_t)file].next) {
            *why = "address outside the files";
            return false;
        }
        int16_t t = type_at(file, n);
        if (t < 0 || t >= h.record_count) {
            *why = "address of a freed slot";
            return false;
        }
        return true;
    }
    // Indexes data with the address's file number, so callers pass only addresses whose file is
    // known to exist.
    std::string name_of(uint32_t a) const {
        return data[a >> 24].name + " slot " + std::to_string(a & 0xFFFFFF);
    }
    // The result indexes the whole member table, not the set's own run: if the run starts at 7 and
    // its third entry matches, it is 9. -1 means that the type cannot be a member of the set.
    int member_entry(int set, int type) const {
        const DbSetEntry &s = sets[(size_t)set];
        for (int i = 0; i < s.member_num; i++)
            if (members[(size_t)(s.members + i)].rectype == type) return s.members + i;
        return -1;
    }

    // The first pass must cover all files before the second starts, because an owner's members may
    // lie in another file. It walks every set from its owners and marks the members reached; the
    // second pass looks for members that claim an owner but carry no mark.
    void check_slots_and_chains() {
        std::vector<long> freed(data.size(), 0);
        for (size_t f = 0; f < data.size(); f++) {
            for (int32_t n = 1; n < data[f].next; n++) {
                int16_t t = type_at((int)f, n);
                uint32_t self = ((uint32_t)f << 24) | (uint32_t)n;
                if (t < 0) {
                    freed[f]++;
                    continue;
                }
                // A type stored in the wrong file is skipped after the message, since its offsets
                // were measured against another file's slot size.
                if (t >= h.record_count || records[(size_t)t].file != (int)f) {
                    problem(name_of(self) + ": record type " + std::to_string(t) +
                            " does not belong in this file");
                    continue;
                }
                uint32_t stored;
                memcpy(&stored, slot((int)f, n) + SLOT_ADDR, 4);
                if (stored != self) problem(name_of(self) + ": holds another slot's address");
                for (size_t s = 0; s < sets.size(); s++)
                    if (sets[s].owner == t) walk((int)s, self);
            }
        }
        // Connected members must have been reached from their owners.
        for (size_t f = 0; f < data.size(); f++) {
            for (int32_t n = 1; n < data[f].next; n++) {
                int16_t t = type_at((int)f, n);
                // Freed slots have no member links, and slots of a wrong type were reported in the
                // first pass.
                if (t < 0 || t >= h.record_count || records[(size_t)t].file != (int)f) continue;
                uint32_t self = ((uint32_t)f << 24) | (uint32_t)n;
                for (size_t s = 0; s < sets.size(); s++) {
                    int m = member_entry((int)s, t);
                    if (m < 0) continue;
                    DbMemPtr p;
                    memcpy(&p, slot((int)f, n) + members[(size_t)m].offset, sizeof p);
                    // walk sets this bit on each member it accepts. Chains were followed from
                    // owner to member there; here the member's own claim is compared with the
                    // result.
                    bool reached = data[f].visited[(size_t)n] & (1u << (s % 32));
                    if (p.owner != 0 && !reached)
                        problem(name_of(self) + ": connected in set " + std::to_string(s) +
                                " but not on its owner's chain");
                    if (p.owner == 0 && (p.prev != 0 || p.next != 0))
                        problem(name_of(self) + ": not connected in set " + std::to_string(s) +
                                " but has neighbours");
                }
            }
            // The delete chain holds every freed slot once.
            long steps = 0;
            // The links of the delete chain are plain slot numbers within this file, and 0 ends
            // it.
            for (int32_t n = data[f].dchain; n != 0; steps++) {
                if (n < 0 || n >= data[f].next) {
                    problem(data[f].name + ": delete chain leaves the file at " +
                            std::to_string(n));
                    break;
                }
                if (type_at((int)f, n) >= 0) {
                    problem(data[f].name + ": slot " + std::to_string(n) +
                            " on the delete chain is in use");
                    break;
                }
                // Every slot passed so far was a freed one, so more steps than freed slots means
                // that one came round again. Without this test a ring would never end.
                if (steps > freed[f]) {
                    problem(data[f].name + ": the delete chain runs in a circle");
                    break;
                }
                // A freed slot keeps the number of the next one right after its two type bytes.
                memcpy(&n, slot((int)f, n) + 2, 4);
            }
            // A chain that ends cannot hold a slot twice, so equal numbers prove that each freed
            // slot is on it. The mismatch is left out after other findings, since a chain
            // abandoned above comes up short anyway.
            if (steps != freed[f] && problems == 0)
                problem(data[f].name + ": " + std::to_string(freed[f]) + " freed slots but " +
                        std::to_string(steps) + " on the delete chain");
        }
    }

    // Follows one set from its owner. A wrong owner or previous link is reported and the walk goes
    // on; it stops where the next link can no longer be relied on or the count is exceeded.
    void walk(int set, uint32_t owner) {
        const DbSetEntry &s = sets[(size_t)set];
        DbSetPtr sp;
        memcpy(&sp, slot((int)(owner >> 24), (int32_t)(owner & 0xFFFFFF)) + s.offset, sizeof sp);
        auto where = [&]() { return name_of(owner) + " set " + std::to_string(set) + ": "; };
        if (sp.count < 0) {
            problem(where() + "negative count");
            return;
        }
        uint32_t prev = 0, cur = sp.first;
        long steps = 0;
        std::string why;
        while (cur != 0) {
            // The count bounds the loop, so even a ring ends: with a count of 3, a fourth member
            // is reported and not followed.
            if (steps >= sp.count) {
                problem(where() + "more members than its count " + std::to_string(sp.count));
                return;
            }
            if (!in_use(cur, &why)) {
                problem(where() + "member " + std::to_string(steps) + ": " + why);
                return;
            }
            int file = (int)(cur >> 24);
            int32_t n = (int32_t)(cur & 0xFFFFFF);
            // Member types may keep their links for this set at different offsets, so the entry is
            // looked up for each member.
            int m = member_entry(set, type_at(file, n));
            if (m < 0) {
                problem(where() + name_of(cur) + " is not of a member type");
                return;
            }
            DbMemPtr p;
            memcpy(&p, slot(file, n) + members[(size_t)m].offset, sizeof p);
            if (p.owner != owner) problem(where() + name_of(cur) + " names another owner");
            if (p.prev != prev) problem(where() + name_of(cur) + " has a wrong previous member");
            uint32_t &mark = data[(size_t)file].visited[(size_t)n];
            // A mark already there means the member was reached before, by this chain or by
            // another owner's. Following it again would only repeat that chain.
            if (mark & (1u << (set % 32))) {
                problem(where() + name_of(cur) + " is on a second chain");
                return;
            }
            mark |= 1u << (set % 32);
            prev = cur;
            cur = p.next;
            steps++;
        }
        if (steps != sp.count)
            problem(where() + "count " + std::to_string(sp.count) + " but " +
                    std::to_string(steps) + " members");
        // For an empty set prev is still 0, so last must be 0 as well.
        if (sp.last != prev) problem(where() + "the last member is not the chain's end");
    }

    // The fund database's own rules, on a structurally sound database.
    void check_fund_rules(long *families, long *funds) {
        // The system record type is recognised by flags of -1, not by a fixed number. The two
        // totals keep the caller's zeros if this method returns before it reads them.
        int system = -1;
        for (size_t t = 0; t < records.size(); t++)
            if (records[t].flags == -1) system = (int)t;
        if (system < 0 || h.set_count <= MF_SET_NOTE || h.record_count <= MF_REC_NOTE) {
            problem("not a fund database: no system record or too few sets");
            return;
        }
        if (records[0].length - records[0].data != MF_VERSION_SIZE)
            problem("the version record type does not hold 256 bytes");
        for (int s : {MF_SET_VERSION, MF_SET_FAMILIES, MF_SET_FUNDS})
            if (sets[(size_t)s].owner != system)
                problem("set " + std::to_string(s) + " is not owned by the system record");
        // The address is built by hand: for file 2 it is 0x02000001, slot 1 of that file. The type
        // found there is compared before any set is read through it.
        uint32_t sys = ((uint32_t)records[(size_t)system].file << 24) | 1u;
        std::string why;
        if (!in_use(sys, &why) || type_at((int)(sys >> 24), 1) != system) {
            problem("the system record is not in slot 1");
            return;
        }
        // Tests nothing itself: the owner must be a slot in use whose record type owns the set, or
        // the offset would point at unrelated bytes.
        auto set_ptr = [&](uint32_t owner, int set) {
            DbSetPtr sp;
            memcpy(&sp,
                   slot((int)(owner >> 24), (int32_t)(owner & 0xFFFFFF)) + sets[(size_t)set].offset,
                   sizeof sp);
            return sp;
        };
        DbSetPtr version = set_ptr(sys, MF_SET_VERSION);
        if (version.count < 1) {
            problem("no version record");
        } else {
            const char *v = slot((int)(version.first >> 24), (int32_t)(version.first & 0xFFFFFF)) +
                            records[0].data;
            if (strncmp(v, MF_VERSION_TAG, 16) != 0) problem("the version tag is not PVN2");
        }
        *families = set_ptr(sys, MF_SET_FAMILIES).count;
        *funds = set_ptr(sys, MF_SET_FUNDS).count;
        // Adds up the fund counts of the families and compares the sum with the fund set: families
        // of 3, 0 and 4 funds need a count of 7. The loop follows links with no bound because walk
        // has already shown that this chain ends, which is why the method runs only when there are
        // no findings.
        long through_families = 0;
        int fam_type = -1;
        for (uint32_t cur = set_ptr(sys, MF_SET_FAMILIES).first; cur != 0;) {
            int file = (int)(cur >> 24);
            int32_t n = (int32_t)(cur & 0xFFFFFF);
            int t = type_at(file, n);
            if (fam_type < 0) fam_type = t;
            // A member of another type would have no fund set at that offset, so its count cannot
            // be added.
            if (sets[MF_SET_FAM_FUNDS].owner != t) {
                problem(name_of(cur) + ": a family set member that owns no fund set");
                return;
            }
            through_families += set_ptr(cur, MF_SET_FAM_FUNDS).count;
            DbMemPtr p;
            // member_entry cannot give -1 here, since walk accepted every member of this set.
            memcpy(&p, slot(file, n) + members[(size_t)member_entry(MF_SET_FAMILIES, t)].offset,
                   sizeof p);
            cur = p.next;
        }
        if (through_families != *funds)
            problem(std::to_string(through_families) + " funds through the families but " +
                    std::to_string(*funds) + " in the fund set");
        if (*funds > 0x7FFF || *families > 0x7FFF) problem("more than 32767 funds or families");
    }
};

// Takes a reader's share of the database's save lock, waiting a little for a
// save in progress. -1 without a lock file (a folder nobody can write);
// -2 when a save goes on.
int share_lock(const std::string &dir, const std::string &first_file) {
    // The lock belongs to the handle returned, so the caller must close it to let saves go on.
    const DbFileOps *ops = dbf_default_ops();
    int fd = ops->open((dir + "/" + first_file + ".lcs").c_str(), DBF_LOCKFILE);
    if (fd < 0) return -1;
    // Tries at once and then every 20 ms, giving up when waited reaches 3000: 151 tries with 150
    // pauses, about three seconds. An error other than a held lock ends the wait at the first try
    // that meets it.
    for (int waited = 0; ops->lock(fd, DBF_SHARED) != 0; waited += 20) {
        if (errno != EWOULDBLOCK || waited >= 3000) {
            ops->close(fd);
            return errno == EWOULDBLOCK ? -2 : -1;
        }
        struct timespec step = {0, 20 * 1000000L};
        nanosleep(&step, nullptr);
    }
    return fd;
}

} // namespace

void pvndb_check(const CheckOptions &a) {
    Checker c;
    c.dir = pvndb_absolute(a.dir);
    if (!pvndb_is_dir(c.dir)) {
        pvndb_fail("no folder " + a.dir);
        return;
    }
    long families = 0, funds = 0;
    int lock = -1;
    // The dictionary is read before the lock is taken because the lock file's name comes from its
    // first file entry.
    if (c.load_dictionary()) {
        // The files as last saved: no save can run while the share is held.
        lock = share_lock(c.dir, c.files.empty() ? "PVN" : c.files[0].name);
        // Nothing is left to close here, as share_lock closed its handle. With -1 the check goes
        // on without a lock.
        if (lock == -2) {
            pvndb_fail("the database in " + a.dir +
                       " is being saved by another copy of PVN; nothing was checked");
            return;
        }
        if (c.read_files()) {
            c.apply_journal();
            if (c.load_files()) {
                c.check_slots_and_chains();
                // These rules follow links without testing them, so they need a database on which
                // the chain checks found nothing.
                if (c.problems == 0) c.check_fund_rules(&families, &funds);
            }
        }
    }
    // From here on the work is on memory alone, so saves may run again.
    if (lock >= 0) dbf_default_ops()->close(lock);
    if (c.pending)
        printf("%s: an interrupted save is pending; it is rolled back the next time the database "
               "is opened\n",
               a.dir.c_str());
    // parse in check_program copies the tables without bounds tests, so it may be given only a
    // dictionary that passed all the checks above.
    if (c.problems == 0) {
        // What the program relies on, through its own loader, on the same image.
        CheckImage image;
        // The bytes are moved, not copied, so a large database is not held twice. The checker's
        // dict and data are of no use afterwards, but problem() needs only the counter.
        image.dict = std::move(c.dict);
        for (DataFile &d : c.data)
            image.files.push_back({d.name, std::move(d.bytes)});
        c.data.clear();
        check_program(image, [&c](const std::string &what) { c.problem(what); });
    }
    if (c.problems > 50) fprintf(stderr, "pvndb: ... %d problems in all\n", c.problems);
    // Tested again because check_program may have added findings of its own.
    if (c.problems) {
        pvndb_fail(a.dir + ": the database is damaged");
        return;
    }
    // quiet drops only this line; the notice of a pending save and the findings are still printed.
    if (!a.quiet) printf("%s: %ld families, %ld funds: sound\n", a.dir.c_str(), families, funds);
}
