// dbbuild: the dictionary and data-file builder (see dbbuild.h).
#include "db/dbbuild.h"

#include "db/dbformat.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds an empty database from a description. A caller declares files, record types, fields,
// sets, members and sort fields on a schema, and dbb_write turns it into a dictionary file plus
// the data files. Files, record types, fields and sets are numbered from 0 in the order added, and
// later calls refer to them by that number, so what is referred to must be added first. Slot
// offsets and sizes are worked out by layout, which runs afresh for each write or size query and
// leaves the schema unchanged.
struct BFile {
    std::string name;
    char type;
    // Either may be 0, in which case layout derives it from the records in the file and the page
    // size.
    int slots, slot_size;
};
struct BField {
    int rectype;
    char type;
    int length, flags;
};
struct BMember {
    int rectype;
    // Global field numbers, in the order dbb_sort added them.
    std::vector<int> sort;
};
struct BSet {
    char order;
    int owner;
    std::vector<BMember> members;
};
struct BRecord {
    int file;
    bool system;
};

std::string last_error;

// Returns -1 so that a check can record its reason and leave in one statement. A later success
// does not clear the text.
int fail(const std::string &why) {
    last_error = why;
    return -1;
}

} // namespace

struct DbbSchema {
    int page_size;
    std::vector<BFile> files;
    std::vector<BRecord> records;
    std::vector<BField> fields;
    std::vector<BSet> sets;
};

// The computed layout.
struct Layout {
    std::vector<DbFileEntry> files;
    std::vector<DbRecordEntry> records;
    std::vector<DbFieldEntry> fields;
    std::vector<DbSetEntry> sets;
    std::vector<DbMemberEntry> members;
    std::vector<DbSortEntry> sorts;
};

// Places each slot as header, set pointers, member pointers, then data. The set, member and sort
// tables are appended to, so out must start empty. On false, last_error holds the reason and out
// is incomplete.
static bool layout(const DbbSchema *s, Layout *out) {
    int nrec = (int)s->records.size();
    out->records.assign((size_t)nrec, DbRecordEntry{});
    out->fields.assign(s->fields.size(), DbFieldEntry{});
    std::vector<int> data_off((size_t)nrec), next((size_t)nrec);
    std::vector<std::vector<int>> memoff((size_t)nrec);
    // Pointers: set pointers first, then member pointers.
    std::vector<int> setoff(s->sets.size());
    std::vector<int> cursor((size_t)nrec, SLOT_HEADER);
    // All owned sets are placed before any member pointer. A type owning two sets and belonging to
    // a third has set pointers at SLOT_HEADER and SLOT_HEADER + sizeof(DbSetPtr), and its member
    // pointer right after them.
    for (size_t i = 0; i < s->sets.size(); i++) {
        int o = s->sets[i].owner;
        setoff[i] = cursor[(size_t)o];
        cursor[(size_t)o] += (int)sizeof(DbSetPtr);
    }
    std::vector<std::vector<int>> mptr(s->sets.size());
    for (size_t i = 0; i < s->sets.size(); i++) {
        for (const BMember &m : s->sets[i].members) {
            // Pushed in member order, so mptr[i][k] belongs to members[k] of set i when the tables
            // are filled below.
            mptr[i].push_back(cursor[(size_t)m.rectype]);
            cursor[(size_t)m.rectype] += (int)sizeof(DbMemPtr);
        }
    }
    for (int t = 0; t < nrec; t++)
        data_off[(size_t)t] = next[(size_t)t] = cursor[(size_t)t];
    int group_next = 0, group_end = 0;
    for (size_t i = 0; i < s->fields.size(); i++) {
        const BField &f = s->fields[i];
        DbFieldEntry &e = out->fields[i];
        e.type = f.type;
        e.length = (int16_t)f.length;
        e.rectype = (int16_t)f.rectype;
        e.flags = (int16_t)f.flags;
        // Components overlay their group's bytes and do not advance the record. With a 6-byte
        // group at offset 40, components of 2 and 4 bytes land at 40 and 42, one more byte would
        // pass 46 and fail, and the next ordinary field starts at 46.
        if (f.flags & DBB_COMPONENT) {
            if (group_next + f.length > group_end) {
                last_error = "group components do not fit in the group";
                return false;
            }
            e.offset = (int16_t)group_next;
            group_next += f.length;
        } else {
            e.offset = (int16_t)next[(size_t)f.rectype];
            next[(size_t)f.rectype] += f.length;
            group_next = e.offset;
            group_end = e.offset + (f.type == 'g' ? f.length : 0);
        }
    }
    for (int t = 0; t < nrec; t++) {
        DbRecordEntry &r = out->records[(size_t)t];
        r.file = (int16_t)s->records[(size_t)t].file;
        r.length = (int16_t)next[(size_t)t];
        r.data = (int16_t)data_off[(size_t)t];
        r.flags = s->records[(size_t)t].system ? -1 : 0;
        // Offsets and lengths are stored as int16, so a longer record cannot be described. The
        // values already narrowed do no harm, because both callers drop the layout on false.
        if (next[(size_t)t] > 32767) {
            last_error = "record too long";
            return false;
        }
    }
    out->files.assign(s->files.size(), DbFileEntry{});
    for (size_t i = 0; i < s->files.size(); i++) {
        const BFile &f = s->files[i];
        DbFileEntry &e = out->files[i];
        snprintf(e.name, sizeof e.name, "%s", f.name.c_str());
        e.status = 'c';
        e.type = f.type;
        int size = f.slot_size;
        // The slot must hold the longest record type sharing the file, and is never smaller than
        // its header.
        if (size == 0) {
            size = SLOT_HEADER;
            for (int t = 0; t < nrec; t++)
                if (s->records[(size_t)t].file == (int)i && next[(size_t)t] > size)
                    size = next[(size_t)t];
        }
        // The division rounds down: 1000 usable bytes with 120-byte slots give 8 slots and 40
        // spare bytes. A record longer than the usable page gives 0 and is refused below.
        int slots = f.slots ? f.slots : (s->page_size - PAGE_HEADER) / size;
        if (slots < 1 || PAGE_HEADER + (long)slots * size > s->page_size) {
            last_error = "slots do not fit in a page";
            return false;
        }
        e.slots = (int16_t)slots;
        e.slot_size = (int16_t)size;
    }
    for (size_t i = 0; i < s->sets.size(); i++) {
        const BSet &set = s->sets[i];
        DbSetEntry e = {};
        e.order = set.order;
        e.owner = (int16_t)set.owner;
        e.offset = (int16_t)setoff[i];
        // Members of all sets share one flat table, and a set stores its first index and a count.
        // If set 0 has two members and set 1 has one, they start at 0 and 2. Sort entries hang off
        // members in the same way.
        e.members = (int16_t)out->members.size();
        e.member_num = (int16_t)set.members.size();
        out->sets.push_back(e);
        for (size_t k = 0; k < set.members.size(); k++) {
            const BMember &m = set.members[k];
            DbMemberEntry me = {};
            me.rectype = (int16_t)m.rectype;
            me.offset = (int16_t)mptr[i][k];
            me.sorts = (int16_t)out->sorts.size();
            me.sort_num = (int16_t)m.sort.size();
            out->members.push_back(me);
            for (int f : m.sort) {
                out->sorts.push_back(DbSortEntry{(int16_t)f, (int16_t)i});
                // Marks only the dictionary entry, on top of the flags given to dbb_field.
                out->fields[(size_t)f].flags |= FLD_SORT;
            }
        }
    }
    return true;
}

DbbSchema *dbb_new(int page_size) {
    // Page zero must fit in one page, and the header stores the page size as int16. A refusal
    // returns null and leaves last_error as it was.
    if (page_size < (int)sizeof(DbPageZero) || page_size > 32767) return nullptr;
    DbbSchema *s = new DbbSchema;
    s->page_size = page_size;
    return s;
}

void dbb_free(DbbSchema *s) {
    delete s;
}

int dbb_file_typed(DbbSchema *s, const char *name, char type, int slots_per_page, int slot_size) {
    // A database address keeps the file number in its top 8 bits, which limits a database to 256
    // files.
    if (!name || strlen(name) > DB_PATH_MAX || s->files.size() >= 256)
        return fail("bad file name or too many files");
    if (slots_per_page < 0 || slot_size < 0 || (slot_size && slot_size < SLOT_HEADER))
        return fail("bad slot geometry");
    s->files.push_back(BFile{name, type, slots_per_page, slot_size});
    return (int)s->files.size() - 1;
}

int dbb_file(DbbSchema *s, const char *name, int slots_per_page, int slot_size) {
    return dbb_file_typed(s, name, 'd', slots_per_page, slot_size);
}

int dbb_record(DbbSchema *s, int file, bool system) {
    if (file < 0 || file >= (int)s->files.size()) return fail("no such file");
    // One system type at most, since dbb_write creates a single system record.
    if (system)
        for (const BRecord &r : s->records)
            if (r.system) return fail("a second system record type");
    s->records.push_back(BRecord{file, system});
    return (int)s->records.size() - 1;
}

int dbb_field(DbbSchema *s, int rectype, char type, int length, int flags) {
    if (rectype < 0 || rectype >= (int)s->records.size()) return fail("no such record type");
    if (length < 0 || length > 32767) return fail("bad field length");
    if (flags & DBB_COMPONENT) {
        // layout tracks just one open group, so components must come directly after it, in the
        // same record type, and groups cannot nest.
        if (s->fields.empty() || s->fields.back().rectype != rectype ||
            (s->fields.back().type != 'g' && !(s->fields.back().flags & DBB_COMPONENT)) ||
            type == 'g')
            return fail("a component must follow its group");
    }
    s->fields.push_back(BField{rectype, type, length, flags & (DBB_UNSIGNED | DBB_COMPONENT)});
    return (int)s->fields.size() - 1;
}

int dbb_set(DbbSchema *s, char order, int owner) {
    if (owner < 0 || owner >= (int)s->records.size()) return fail("no such owner type");
    s->sets.push_back(BSet{order, owner, {}});
    return (int)s->sets.size() - 1;
}

int dbb_member(DbbSchema *s, int set, int rectype) {
    if (set < 0 || set >= (int)s->sets.size()) return fail("no such set");
    if (rectype < 0 || rectype >= (int)s->records.size()) return fail("no such record type");
    // A type has one member pointer per set, and dbb_sort finds the member by its type alone.
    for (const BMember &m : s->sets[(size_t)set].members)
        if (m.rectype == rectype) return fail("already a member type");
    s->sets[(size_t)set].members.push_back(BMember{rectype, {}});
    return 0;
}

int dbb_sort(DbbSchema *s, int set, int rectype, int field) {
    if (set < 0 || set >= (int)s->sets.size()) return fail("no such set");
    if (field < 0 || field >= (int)s->fields.size() || s->fields[(size_t)field].rectype != rectype)
        return fail("the field is not of that record type");
    for (BMember &m : s->sets[(size_t)set].members) {
        if (m.rectype == rectype) {
            m.sort.push_back(field);
            return 0;
        }
    }
    return fail("not a member type of the set");
}

// Buffered bytes may fail to reach the disk until fclose, so its result counts too. It stands
// first in the condition so that the file is closed even after a short write.
static bool write_bytes(const std::string &path, const std::string &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

// Copies the entries as they lie in memory, so the file has this machine's byte order and struct
// padding.
template <typename T> static void put(std::string *out, const std::vector<T> &v) {
    out->append((const char *)v.data(), v.size() * sizeof(T));
}

// The dictionary is the header with its counts, then the tables in the same order as those counts.
// A failure partway leaves the files already written in place.
int dbb_write(const DbbSchema *s, const char *dir, const char *dbname) {
    Layout l;
    if (!layout(s, &l)) return -1;
    DbHeader h = {(int16_t)s->page_size,    (int16_t)l.files.size(), (int16_t)l.records.size(),
                  (int16_t)l.fields.size(), (int16_t)l.sets.size(),  (int16_t)l.members.size(),
                  (int16_t)l.sorts.size()};
    std::string dict((const char *)&h, sizeof h);
    put(&dict, l.files);
    put(&dict, l.records);
    put(&dict, l.fields);
    put(&dict, l.sets);
    put(&dict, l.members);
    put(&dict, l.sorts);
    std::string base = dir && *dir ? std::string(dir) + "/" : std::string();
    std::string name = dbname;
    // "funds" becomes "funds.dbd", while a name containing a dot is kept as given.
    if (name.find('.') == std::string::npos) name += ".dbd";
    if (!write_bytes(base + name, dict)) return fail("cannot write " + base + name);

    int sys = -1;
    for (size_t t = 0; t < s->records.size(); t++)
        if (s->records[t].system) sys = (int)t;
    for (size_t i = 0; i < l.files.size(); i++) {
        std::string data((size_t)s->page_size, '\0');
        DbPageZero z = {0, 1};
        // The system record's file gets a second page holding that record in its first slot, and
        // next moves to 2 to pass it. Its pointers and data stay zero.
        if (sys >= 0 && s->records[(size_t)sys].file == (int)i) {
            z.next = 2;
            std::string page((size_t)s->page_size, '\0');
            int16_t type = (int16_t)sys;
            // File number in the top 8 bits, slot number 1 below: in file 2 the address is
            // 0x02000001.
            uint32_t addr = ((uint32_t)i << 24) | 1u;
            memcpy(&page[PAGE_HEADER + SLOT_TYPE], &type, sizeof type);
            memcpy(&page[PAGE_HEADER + SLOT_ADDR], &addr, sizeof addr);
            data += page;
        }
        memcpy(&data[0], &z, sizeof z);
        if (!write_bytes(base + s->files[i].name, data))
            return fail("cannot write " + base + s->files[i].name);
    }
    // A journal left from earlier files of the same name would roll the new ones back.
    if (!s->files.empty()) remove((base + s->files[0].name + ".jnl").c_str());
    return 0;
}

// Bytes of data alone, without slot header and pointers; group components add nothing. The whole
// schema is laid out, so an error in another record type or file also gives -1.
int dbb_data_size(const DbbSchema *s, int rectype) {
    Layout l;
    if (rectype < 0 || rectype >= (int)s->records.size() || !layout(s, &l)) return -1;
    return l.records[(size_t)rectype].length - l.records[(size_t)rectype].data;
}

// The text is shared by all schemas, and the pointer should be used or copied before the next
// failing call replaces it.
const char *dbb_error(void) {
    return last_error.c_str();
}
