// Fuzz target: arbitrary dictionary and data-file bytes, opened by the engine,
// every record read and every set walked, then a note-style rewrite of the
// members of one owner per set. Fatal stops are trapped and the
// engine reset, so each input runs from a clean state.
//
// Input: uint16 dictionary length n (little-endian), n dictionary bytes, then
// the bytes of the data files (each file named in the dictionary gets them).
// File names in the dictionary are replaced by d0, d1, ... inside a private
// temporary directory, so no input can reach other files. Dump files of the
// trapped fatal stops go to the current directory (a ring of ten).
#include "db/db.h"
#include "db/dbformat.h"
#include "db/dbint.h"
#include "support/messages.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static jmp_buf fuzz_jump;
static char work_dir[64];
static uint8_t buffer[65536];

static void fuzz_trap(int, const char *) {
    longjmp(fuzz_jump, 1);
}

static bool write_bytes(const char *name, const uint8_t *data, size_t n) {
    FILE *f = fopen(name, "wb");
    if (!f) return false;
    fwrite(data, 1, n, f);
    fclose(f);
    return true;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char tmpl[] = "/tmp/pvn-fuzz-db-XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    snprintf(work_dir, sizeof work_dir, "%s", tmpl);
    unsetenv("DBDPATH");
    unsetenv("DBFPATH");
    unsetenv("DBMEM");
    setenv("PATH", "", 1);
    return 0;
}

// Reads every slot of every file and walks every set each record owns.
static void walk_all(void) {
    for (int f = 0; f < db.hdr.file_count; f++) {
        int32_t next = db.pz[f].next;
        for (int32_t n = 1; n < next && n < 2000; n++) {
            DB_ADDR a = db_addr(f, n);
            uint8_t *slot;
            if (dio_read(a, &slot, false) != S_OKAY) return;
            if (slot_type(slot) < 0) continue; // a freed slot
            d_crset(&a);
            int16_t type;
            d_crtype(&type);
            d_recread(buffer);
            for (int k = 0; k < db.hdr.field_count; k++)
                if (db.fields[k].rectype == type) d_crread(k, buffer);
            for (int s = 0; s < db.hdr.set_count; s++) {
                if (db.sets[s].owner != type) continue;
                d_crset(&a);
                d_setor(s);
                int32_t count;
                d_members(s, &count);
                for (int st = d_findfm(s), steps = 0; st == S_OKAY && steps < 5000;
                     st = d_findnm(s), steps++) {
                    d_recread(buffer);
                }
            }
        }
    }
}

// The fund note's write pattern on the first owner of each set: delete the
// members recursively, create and connect a new one, write a field, flush.
static void write_some(void) {
    memset(buffer, 0, sizeof buffer);
    for (int s = 0; s < db.hdr.set_count; s++) {
        const DbSetEntry &set = db.sets[s];
        if (set.member_num < 1) continue;
        int member_type = db.members[set.members].rectype;
        for (int f = 0; f < db.hdr.file_count; f++) {
            for (int32_t n = 1; n < db.pz[f].next && n < 200; n++) {
                DB_ADDR a = db_addr(f, n);
                uint8_t *slot;
                if (dio_read(a, &slot, false) != S_OKAY) return;
                if (slot_type(slot) != set.owner || slot_addr(slot) != a) continue;
                d_crset(&a);
                d_setor(s);
                d_delset(s);
                if (d_fillnew(member_type, buffer) != S_OKAY) return;
                d_connect(s);
                for (int k = 0; k < db.hdr.field_count; k++) {
                    if (db.fields[k].rectype == member_type) {
                        d_crwrite(k, buffer);
                        break;
                    }
                }
                d_flush();
                f = db.hdr.file_count; // next set
                break;
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    size_t n = (size_t)data[0] | (size_t)data[1] << 8;
    if (n > size - 2) n = size - 2;
    std::string dict((const char *)data + 2, n);
    const uint8_t *files = data + 2 + n;
    size_t files_size = size - 2 - n;
    // Private names for the data files.
    int16_t count = 0;
    if (dict.size() >= 4) memcpy(&count, &dict[2], 2);
    for (int i = 0; i < count && i < 8; i++) {
        size_t at = sizeof(DbHeader) + (size_t)i * sizeof(DbFileEntry);
        if (at + DB_NAME_LEN > dict.size()) break;
        char name[DB_NAME_LEN];
        snprintf(name, sizeof name, "%s/d%d", work_dir, i);
        memset(&dict[at], 0, DB_NAME_LEN);
        memcpy(&dict[at], name, strlen(name));
        write_bytes(name, files, files_size);
    }
    std::string base = std::string(work_dir) + "/f";
    write_bytes((base + ".dbd").c_str(), (const uint8_t *)dict.data(), dict.size());
    remove((std::string(work_dir) + "/d0.jnl").c_str());

    fatal_set_trap(fuzz_trap);
    if (setjmp(fuzz_jump) == 0) {
        if (d_open(base.c_str(), "x") == S_OKAY) {
            walk_all();
            write_some();
            d_close();
        }
    }
    fatal_set_trap(nullptr);
    d_reset();
    return 0;
}
