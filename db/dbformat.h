// dbformat: the fixed layouts of the dictionary file and the data files.
//
// Everything is little-endian; the structs are read and written as raw bytes.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the file layouts are little-endian");

// Dictionary header: seven int16 values.
struct DbHeader {
    int16_t page_size;
    int16_t file_count;
    int16_t record_count;
    int16_t field_count;
    int16_t set_count;
    int16_t member_count;
    int16_t sort_count;
};
static_assert(sizeof(DbHeader) == 14);

constexpr int DB_NAME_LEN = 96;
constexpr int DB_PATH_MAX = 95;

struct DbFileEntry {
    char name[DB_NAME_LEN]; // NUL-terminated; the found path after open
    int16_t handle;         // run time only
    char status;            // 'c' closed, 'o' open
    char type;              // 'd' data file
    int16_t slots;          // slots per page
    int16_t slot_size;      // bytes per slot
};
static_assert(sizeof(DbFileEntry) == 104);

struct DbRecordEntry {
    int16_t file;
    int16_t length; // bytes of the slot that belong to the record
    int16_t unused1;
    int16_t unused2;
    int16_t data; // offset of the data in the slot
    int16_t unused3;
    int16_t flags; // -1: the system record type
};
static_assert(sizeof(DbRecordEntry) == 14);

constexpr int FLD_SORT = 1, FLD_COMPONENT = 2, FLD_UNSIGNED = 4;

struct DbFieldEntry {
    char unused0;
    char type; // c C s i l f F d g
    int16_t length;
    int16_t unused1;
    int16_t unused2;
    int16_t offset; // from the start of the slot
    int16_t rectype;
    int16_t flags;
};
static_assert(sizeof(DbFieldEntry) == 14);

struct DbSetEntry {
    char order; // f l a d n
    char pad;
    int16_t owner;      // owner record type
    int16_t offset;     // offset of the set pointer in the owner's slot
    int16_t members;    // first member-table entry
    int16_t member_num; // number of member-table entries
};
static_assert(sizeof(DbSetEntry) == 10);

struct DbMemberEntry {
    int16_t rectype;
    int16_t offset;   // offset of the member pointer in the member's slot
    int16_t sorts;    // first sort-field entry
    int16_t sort_num; // number of sort fields
};
static_assert(sizeof(DbMemberEntry) == 8);

struct DbSortEntry {
    int16_t field;
    int16_t set;
};
static_assert(sizeof(DbSortEntry) == 4);

// In a slot: int16 record type at 0, own address at 2.
constexpr int SLOT_TYPE = 0, SLOT_ADDR = 2, SLOT_HEADER = 6;

// Set pointer in an owner's slot and member pointer in a member's slot.
struct DbSetPtr {
    int32_t count;
    uint32_t first;
    uint32_t last;
};
static_assert(sizeof(DbSetPtr) == 12);

struct DbMemPtr {
    uint32_t owner;
    uint32_t prev;
    uint32_t next;
};
static_assert(sizeof(DbMemPtr) == 12);

// Page zero of a data file: bytes 0-3 delete chain, 4-7 next slot.
struct DbPageZero {
    int32_t dchain;
    int32_t next;
};
static_assert(sizeof(DbPageZero) == 8);

constexpr int PAGE_HEADER = 4;            // data page: int32 time stamp, then the slots
constexpr int32_t DB_MAX_SLOT = 0xFFFFFE; // the next-slot value at which a file is full
