// Value comparison by field type (every type, arrays, groups, unsigned flags)
// and its use as a sort key.
#include "tests/common/testdir.h"
#include "tests/db/dbtest.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Field numbers, given in the order of the dbb_field() calls in write_all_types(), so the two
// lists must change together. Group components take numbers as well: GROUP is 10, its parts are 11
// and 12, and UNKNOWN is 13.
enum {
    C8,
    CB4,
    S_SIGNED,
    S_UNSIGNED,
    I_ARRAY,
    L_SIGNED,
    L_UNSIGNED,
    F4,
    F8,
    D4,
    GROUP,
    G_S,
    G_L,
    UNKNOWN
};

// Writes the schema into the current directory, so the caller needs its TempDir first. The system
// record is added first, which makes the value record type 1, the number the sort test passes.
void write_all_types(void) {
    DbbSchema *s = dbb_new(512);
    int f = dbb_file(s, "v.d01", 0, 0);
    int sys = dbb_record(s, f, true);
    int t = dbb_record(s, f, false);
    dbb_field(s, t, 'c', 8, 0);
    dbb_field(s, t, 'C', 4, 0);
    dbb_field(s, t, 's', 2, 0);
    dbb_field(s, t, 's', 2, DBB_UNSIGNED);
    dbb_field(s, t, 'i', 4, 0);
    dbb_field(s, t, 'l', 4, 0);
    dbb_field(s, t, 'l', 4, DBB_UNSIGNED);
    dbb_field(s, t, 'f', 4, 0);
    dbb_field(s, t, 'F', 8, 0);
    dbb_field(s, t, 'd', 4, 0);
    dbb_field(s, t, 'g', 12, 0); // two elements of {s, l}
    dbb_field(s, t, 's', 2, DBB_COMPONENT);
    dbb_field(s, t, 'l', 4, DBB_COMPONENT);
    dbb_field(s, t, 'x', 2, 0);
    int set = dbb_set(s, 'a', sys);
    dbb_member(s, set, t);
    dbb_sort(s, set, t, GROUP);
    ASSERT_EQ(dbb_write(s, ".", "v"), 0);
    dbb_free(s);
}

template <typename T> std::string bytes(std::initializer_list<T> values) {
    std::string out;
    for (T v : values)
        out.append((const char *)&v, sizeof v);
    return out;
}

// Builds the group's 12 bytes by hand as 2 + 4 + 2 + 4; a struct would normally get padding
// between the short and the long.
std::string group(int16_t s0, int32_t l0, int16_t s1, int32_t l1) {
    return bytes<int16_t>({s0}) + bytes<int32_t>({l0}) + bytes<int16_t>({s1}) +
           bytes<int32_t>({l1});
}

int sign(int x) {
    return x < 0 ? -1 : x > 0 ? 1 : 0;
}

TEST(DbCompare, EveryValueType) {
    TempDir dir;
    write_all_types();
    ASSERT_EQ(d_open("v", "x"), S_OKAY);
    const float nan = std::nanf("");
    // a and b hold raw field bytes, in pairs where the rule under test shows in the sign. As
    // unsigned shorts -1 and 1 are 65535 and 1, so 1 is expected; text stops at the NUL, while
    // bytes are compared past it. A NaN gives -1 on either side, so swapping the values does not
    // turn the sign round.
    struct Case {
        const char *what;
        int field;
        std::string a, b;
        int expect;
    } cases[] = {
        {"text equal up to NUL", C8, std::string("ab\0x", 4) + "zzzz",
         std::string("ab\0y", 4) + "wwww", 0},
        {"text unsigned bytes", C8,
         "\xe9"
         "bc",
         "abc", 1},
        {"text prefix is less", C8, std::string("ab\0", 3), "abc", -1},
        {"text bounded by length", C8, "abcdefgh1", "abcdefgh2", 0},
        {"bytes over the whole length", CB4, std::string("a\0b", 4), std::string("a\0c", 4), -1},
        {"bytes unsigned", CB4, "\xff\0\0", std::string("\x01\0\0", 4), 1},
        {"short signed", S_SIGNED, bytes<int16_t>({-30000}), bytes<int16_t>({30000}), -1},
        {"short unsigned", S_UNSIGNED, bytes<int16_t>({-1}), bytes<int16_t>({1}), 1},
        {"int array second element", I_ARRAY, bytes<int16_t>({4, 1}), bytes<int16_t>({4, 2}), -1},
        {"long signed", L_SIGNED, bytes<int32_t>({-5}), bytes<int32_t>({3}), -1},
        {"long unsigned", L_UNSIGNED, bytes<int32_t>({-5}), bytes<int32_t>({3}), 1},
        {"float", F4, bytes<float>({1.5f}), bytes<float>({-2.0f}), 1},
        {"float unordered is less", F4, bytes<float>({nan}), bytes<float>({0.0f}), -1},
        {"float equal", F4, bytes<float>({0.25f}), bytes<float>({0.25f}), 0},
        {"double", F8, bytes<double>({1e300}), bytes<double>({1e301}), -1},
        {"double unordered is less", F8, bytes<double>({0.0}), bytes<double>({(double)nan}), -1},
        {"address by file first", D4, bytes<uint32_t>({0x01000001}), bytes<uint32_t>({0x00FFFFFF}),
         1},
        {"address by slot", D4, bytes<uint32_t>({0x02000005}), bytes<uint32_t>({0x02000009}), -1},
        {"group equal", GROUP, group(1, 5, 2, 7), group(1, 5, 2, 7), 0},
        {"group first component decides", GROUP, group(0, 9, 0, 0), group(1, 0, 0, 0), -1},
        {"group second component", GROUP, group(1, -9, 0, 0), group(1, 3, 0, 0), -1},
        {"group second element", GROUP, group(1, 5, 2, 0), group(1, 5, 1, 9), 1},
    };
    for (const Case &c : cases) {
        // Starts above zero, so a result that is never written cannot pass for equal or less.
        int r = 99;
        ASSERT_EQ(
            fld_compare(c.field, (const uint8_t *)c.a.data(), (const uint8_t *)c.b.data(), &r),
            S_OKAY)
            << c.what;
        EXPECT_EQ(sign(r), c.expect) << c.what;
    }
    int r;
    uint8_t zero[2] = {};
    // A field of type x has no comparison rule; the call ends in a trapped fatal error, and r is
    // not looked at.
    EXPECT_EQ(DB_TRAPPED(fld_compare(UNKNOWN, zero, zero, &r)), MSG_DB_ERROR);
    EXPECT_EQ(db_test_text, "Fatal error: Database error -5.");
}

TEST(DbCompare, GroupSortKeyOrdersTheSet) {
    TempDir dir;
    write_all_types();
    ASSERT_EQ(d_open("v", "x"), S_OKAY);
    int16_t size;
    d_recsize(1, &size);
    std::vector<uint8_t> data((size_t)size);
    // The group starts after c8, C4, s, s, i4, l, l, f, F, d = 42 bytes.
    const int at = 8 + 4 + 2 + 2 + 4 + 4 + 4 + 4 + 8 + 4;
    std::pair<int16_t, int32_t> keys[] = {{2, 1}, {1, 9}, {2, -4}, {1, 9}, {0, 0}};
    int32_t tag = 0;
    for (auto k : keys) {
        // The second element is zero in each key, so the first pair alone decides the order.
        std::string g = group(k.first, k.second, 0, 0);
        memcpy(&data[at], g.data(), g.size());
        // The tag numbers the records by arrival and lies behind the 8 bytes of C8, so the walk
        // can tell the two (1,9) records apart.
        memcpy(&data[8], &tag, 4); // the C4 field, not part of the key
        tag++;
        ASSERT_EQ(d_fillnew(1, data.data()), S_OKAY);
        ASSERT_EQ(d_connect(0), S_OKAY);
    }
    DB_ADDR sys = 1;
    d_crset(&sys);
    std::vector<int32_t> order;
    // An error ends the walk just as the end of the set does; the comparison of order then fails
    // on the missing entries.
    for (int st = d_findfm(0); st == S_OKAY; st = d_findnm(0)) {
        int32_t t;
        d_crread(CB4, &t);
        order.push_back(t);
    }
    // (0,0) (1,9)#1 (1,9)#3 (2,-4) (2,1): equals keep their arrival order.
    EXPECT_EQ(order, (std::vector<int32_t>{4, 1, 3, 2, 0}));
    d_close();
}

} // namespace
