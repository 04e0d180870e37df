// The data tool as a user runs it: sample, import, dump, export and check.
#include "tests/common/testdir.h"
#include "tests/funds/sample_db.h"

#include "db/dbfile.h"
#include "funds/mfbuild.h"
#include "funds/mfdata.h"
#include "funds/mfsample.h"
#include "support/strlist.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What one run of the tool left behind: its exit status and the whole text of both output streams.
// The streams are kept apart so that a test can look for reports in err and for data in out.
struct ToolRun {
    int status;
    std::string out, err;
};

// The arguments go to the shell as they stand, so words split at blanks and nothing is quoted.
// Both streams are caught in files of the current directory, read back and removed. A run
// therefore leaves no file of its own among those a test inspects.
ToolRun pvndb(const std::string &args) {
    std::string cmd = binary_dir() + "/bin/pvndb " + args + " >out.txt 2>err.txt";
    int rc = std::system(cmd.c_str());
    // A command that did not end by exiting has no exit status to unpack, so it gets -1. That
    // value counts as non-zero and cannot be mistaken for one the tool returned.
    ToolRun r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file("out.txt"), read_file("err.txt")};
    remove("out.txt");
    remove("err.txt");
    return r;
}

// The files of a folder other than the engine's two lock files, which stay.
std::vector<std::string> files_in(const std::string &dir) {
    // A folder that cannot be opened gives the same empty list as one with nothing in it. The
    // tests that expect no files therefore make the folder before they call this.
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // The last four bytes are compared, so "PVN.lck" gives ".lck" and is left out. The length
        // test keeps substr from starting before the beginning of a short name.
        std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
        if (ext != ".lck" && ext != ".lcs") names.push_back(name);
    }
    closedir(d);
    return names;
}

// The rows a query gives on an SQLite file: columns joined by '|', rows ended by
// '\n' (NULL as an empty column); "error: ..." when the query fails.
std::string sqlite_rows(const char *file, const char *sql) {
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    std::string rows;
    if (sqlite3_open(file, &db) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        // The handle is still needed here for its message, which is why closing waits until the
        // end for both outcomes. A failed prepare leaves s null.
        rows = std::string("error: ") + sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); c++) {
                // SQLite owns this text and may drop it at the next step, so it is copied into
                // rows at once. A null pointer stands for SQL NULL and becomes an empty column,
                // which looks the same as an empty text.
                const unsigned char *t = sqlite3_column_text(s, c);
                rows += (c ? "|" : "") + std::string(t ? (const char *)t : "");
            }
            rows += "\n";
        }
    }
    // The statement has to go before the connection: sqlite3_close refuses to close while a
    // statement is open. Finalizing a null statement does nothing, so the error path can share
    // this line.
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// The columns of files written before the data year and the notes travelled.
const char *k_family_header =
    "name,assets,phone,city,bank_withdrawals,telephone_transfers,monthly_payouts,"
    "discount_brokerage,ira,sep_ira,sar_sep,403b,401k,keogh,profit_sharing,gift_trust,"
    "variable_annuity\n";
const char *k_fund_header = "family,name,qualifier,objective,ret1,ret3,ret5,ret10,yield,load,"
                            "expense,min_investment,bull,bear,phone,size,cash,bonds,stocks,"
                            "maturity,dividends\n";

// Families in name order and each family's funds in file order: what dump gives.
std::string families_csv() {
    std::string header = k_family_header;
    return header.insert(header.size() - 1, ",year") +
           "\"Bay, Cove & Co\",12.5,555-0100,\"Boston, MA\",Y,Y,Y,N,Y,N,N,Y,Y,Y,N,N,N,2024\n"
           "Other,,,,N,N,N,N,N,N,N,N,N,N,N,N,N,2024\n"
           "Société Zürichoise,0.35,(212) 555-0199,Genève,Y,N,Y,N,Y,Y,Y,Y,Y,Y,Y,Y,Y,2024\n";
}
// The first fund's note has three lines, the middle one empty; the last fund
// has the extreme figures a fund may have.
std::string funds_csv() {
    std::string header = k_fund_header;
    return header.insert(header.size() - 1, ",note") +
           "\"Bay, Cove & Co\",Bay Growth,Class A,G,12.3,10.1,9.8,11,0.5,5.75,1.25,1000,45,-5,"
           "555-0101,1234.5,5,0,95,,Annually,\"Bought in 2019, \"\"core\"\" holding.\n\n"
           "Réviser en été\"\n"
           "\"Bay, Cove & Co\",\"Bay \"\"Safe\"\" Bond\",,GB,6.5,7,7.2,7.9,6.25,0,0.55,2500,20,"
           "2.5,555-0102,800,3,97,0,10.5,Monthly,\n"
           "Other,Lone Fund,,T,-3.5,,,,0,0,1.9,250,,,,,,,,,,One line\n"
           "Société Zürichoise,Fonds Économique,,INT,1000,-1000,5.5,,1.1,99.99,0,0,38,-12,,"
           "52.25,0,0,100,,Semi-annually,\n";
}

// GoogleTest builds a new fixture object for each test, so every test starts in a temporary folder
// of its own. The tests use bare relative names such as "db" and "f.csv", which rely on that
// folder being the current directory.
class Pvndb : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(Pvndb, SampleIsSoundAndDeterministic) {
    mkdir("a", 0755);
    mkdir("b", 0755);
    mkdir("c", 0755);
    // Folders a and b get identical arguments and c differs in the seed alone. Equal dumps of a
    // and b show repeatability, and a different dump of c shows that the seed has an effect.
    ASSERT_EQ(pvndb("sample --out a --funds 400 --families 30 --seed 7").status, 0);
    ASSERT_EQ(pvndb("sample --out b --funds 400 --families 30 --seed 7").status, 0);
    ASSERT_EQ(pvndb("sample --out c --funds 400 --families 30 --seed 8").status, 0);
    ToolRun check = pvndb("check a");
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("30 families, 400 funds: sound"), std::string::npos);
    // Without file options dump prints families and funds to standard output together, so one
    // string holds both tables for the searches below.
    ToolRun a = pvndb("dump a"), b = pvndb("dump b"), c = pvndb("dump c");
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    EXPECT_NE(a.out.find("\nOther,"), std::string::npos);
    // The same seed gives the same data whichever compiler built the tool:
    // these lines hold draws that once sat in one expression (sponsor names,
    // area codes), whose order a compiler may choose.
    for (const char *line : {"\nAlderfield Funds,35.47,555-0139,\"Chicago, IL\",",
                             "\nFernshaw Capital,8.2,(499) 555-0104,\"Minneapolis, MN\",",
                             "\nOther,Larkcliff Blue "
                             "Chip,,GI,15.6,12.1,9.7,,3.29,0,1.06,5000,51.1,-9.6,(703) 555-0172,"})
        EXPECT_NE(a.out.find(line), std::string::npos) << line;
    // Only the database (and its lock files) is left in the folder.
    EXPECT_EQ(files_in("a").size(), 6u);
}

TEST_F(Pvndb, ImportThenDumpGivesTheDataBack) {
    ASSERT_TRUE(write_file("families.csv", families_csv()));
    ASSERT_TRUE(write_file("funds.csv", funds_csv()));
    mkdir("db", 0755);
    ToolRun imp = pvndb("import --families families.csv --funds funds.csv --out db");
    ASSERT_EQ(imp.status, 0) << imp.err;
    EXPECT_EQ(pvndb("check db --quiet").status, 0);
    // The dump goes to files with other names than the inputs, so the comparisons below read what
    // the tool wrote. They are byte for byte, which makes the quoting, the accents, the empty
    // fields and the number format part of the test.
    ASSERT_EQ(pvndb("dump db --families f.csv --funds u.csv").status, 0);
    EXPECT_EQ(read_file("f.csv"), families_csv());
    EXPECT_EQ(read_file("u.csv"), funds_csv());
    // --year wins over the file's year.
    mkdir("db2", 0755);
    // The input is the dump just made, whose year column says 2024. The row searched for below
    // ends in 2030, so it can be found only if the option took over.
    ASSERT_EQ(pvndb("import --families f.csv --funds u.csv --out db2 --year 2030").status, 0);
    EXPECT_NE(pvndb("dump db2").out.find(",Genève,Y,N,Y,N,Y,Y,Y,Y,Y,Y,Y,Y,Y,2030\n"),
              std::string::npos);
}

TEST_F(Pvndb, FilesWithoutYearAndNoteColumnsStillImport) {
    ASSERT_TRUE(
        write_file("f.csv", std::string(k_family_header) + "Fam,1,,,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y\n"));
    ASSERT_TRUE(write_file("u.csv", std::string(k_fund_header) +
                                        "Fam,Fund,,G,1,1,1,1,1,0,1,1000,1,1,,,,,,,\n"));
    // The empty string stands for a run without --year, where the tool is expected to fall back to
    // 2025. The other round gives 1999 and expects it in the dump.
    for (const char *year : {"", "1999"}) {
        TempDir sub;
        // A second temporary folder is now the current one, so the bare name means a new file
        // here. The original is reached through dir.file, which gives its path in the outer
        // folder.
        ASSERT_TRUE(write_file("f.csv", read_file(dir.file("f.csv"))));
        ASSERT_TRUE(write_file("u.csv", read_file(dir.file("u.csv"))));
        mkdir("db", 0755);
        ToolRun r = pvndb(std::string("import --families f.csv --funds u.csv --out db") +
                          (*year ? " --year " : "") + year);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string dump = pvndb("dump db").out;
        EXPECT_NE(dump.find(",Y,Y," + std::string(*year ? year : "2025") + "\n"), std::string::npos)
            << dump;
        // Six commas before the line end mean that cash, bonds, stocks, maturity, dividends and
        // the added note column are all empty.
        EXPECT_NE(dump.find(",,,,,,\n"), std::string::npos) << dump; // no note
    }
}

TEST_F(Pvndb, SampleAndItsReimportedDumpAreTheSameData) {
    // Many funds share a load, a minimum investment or a rounded return: their
    // ranks follow the table order in both, so the rank files match. (The
    // fund records differ only in where their family records are.)
    mkdir("a", 0755);
    mkdir("b", 0755);
    ASSERT_EQ(pvndb("sample --out a --funds 600 --families 40 --seed 3").status, 0);
    ASSERT_EQ(pvndb("dump a --families f.csv --funds u.csv").status, 0);
    // No --year is given, because the dumped family file carries the year in its own column.
    ToolRun imp = pvndb("import --families f.csv --funds u.csv --out b");
    ASSERT_EQ(imp.status, 0) << imp.err;
    // Every page starts with the time it was written (4 bytes): the two runs
    // may fall in different seconds, so the stamps are left out.
    auto unstamped = [](std::string bytes) {
        // Steps through the file in pages of 4096 bytes and blanks the first four of each: a file
        // of 8192 bytes changes at 0 to 3 and at 4096 to 4099. The min keeps the replaced range
        // inside a short last page.
        for (size_t at = 0; at < bytes.size(); at += 4096)
            bytes.replace(at, std::min<size_t>(4, bytes.size() - at), 4, '\0');
        return bytes;
    };
    // The fund file PVN.d01 is not in this list, because its records hold family positions that
    // may differ between the two runs. The comparison of the dumps at the end covers its contents.
    for (const char *file : {"PVN.dbd", "PVN.d02", "PVN.d03"}) {
        std::string a = read_file(std::string("a/") + file);
        // Two empty strings would also compare equal, so the first one must be shown to hold
        // something.
        EXPECT_FALSE(a.empty()) << file;
        std::string b = read_file(std::string("b/") + file);
        // The dictionary has no page stamps and is compared whole. Blanking bytes in it would hide
        // real differences.
        if (std::string(file) != "PVN.dbd") a = unstamped(a), b = unstamped(b);
        EXPECT_TRUE(a == b) << file;
    }
    EXPECT_EQ(pvndb("dump b").out, pvndb("dump a").out);
}

// Import refuses a second family of the same name, so this database is built in memory and written
// with mfb_write. The export must then tell the two families apart by number.
TEST_F(Pvndb, ExportTakesTwoFamiliesOfOneName) {
    MfbData data;
    data.year = 2025;
    data.families = {family("Twin Funds"), family("Twin Funds", "NNNNNNNNNNNNN", 2.0f)};
    data.funds = {fund(0, "First Twin", 0, {1, 2, 3}), fund(1, "Second Twin", 1, {4, 5, 6})};
    // The ranks are filled in before the write, since check compares them with the measures and
    // reports a wrong order as damage.
    mfb_rank(&data);
    mkdir("db", 0755);
    std::string error;
    ASSERT_TRUE(mfb_write(data, "db", &error)) << error;
    ASSERT_EQ(pvndb("check db --quiet").status, 0);
    ToolRun r = pvndb("export --sqlite out.sqlite db");
    ASSERT_EQ(r.status, 0) << r.err;
    // The assets, 1 and 2, show which of the two families each fund was joined to. A join by name
    // would pair both funds with both families and give four rows instead of two.
    std::string rows = sqlite_rows("out.sqlite", "SELECT f.name, CAST(f.assets AS INTEGER), m.name"
                                                 " FROM funds m JOIN families f"
                                                 " ON f.number = m.family ORDER BY m.number");
    EXPECT_EQ(rows, "Twin Funds|1|First Twin\nTwin Funds|2|Second Twin\n");
}

TEST_F(Pvndb, BadRowsAreReportedAndNothingIsWritten) {
    mkdir("db", 0755);
    ASSERT_EQ(pvndb("sample --out db --funds 20 --families 3").status, 0);
    // A snapshot of the fund file from a sound database. The refused import must leave it byte for
    // byte as it was.
    std::string before = read_file("db/PVN.d01");
    std::string fam = families_csv() + "Bay Two,lots,,,Y,Y,Y,N,Y,N,N,Y,Y,Y,N,N,Maybe,\n" +
                      "\"Bay, Cove & Co\",1,,,N,N,N,N,N,N,N,N,N,N,N,N,N,\n" + "short,row\n";
    std::string fnd = funds_csv() + "Nobody,Orphan,,G,1,1,1,1,1,0,1,1000,1,1,,,,,,,,\n" +
                      "Other,Bad Objective,,ZZ,1,1,1,1,1,0,1,1000,1,1,,,,,,,,\n" +
                      "Bay Two,Fund of a refused family,,G,,,,,,,,,,,,,,,,,,\n";
    ASSERT_TRUE(write_file("families.csv", fam));
    ASSERT_TRUE(write_file("funds.csv", fnd));
    // There is no --replace although the folder holds a database. The reports on the rows are
    // expected all the same.
    ToolRun r = pvndb("import --families families.csv --funds funds.csv --out db");
    EXPECT_NE(r.status, 0);
    for (const char *want :
         {"families.csv line 5: assets is not a number", "families.csv line 5: variable_annuity",
          "families.csv line 6: a second family named \"Bay, Cove & Co\"",
          "families.csv line 7: expected 18 fields, found 2",
          "funds.csv line 8: no family named \"Nobody\"",
          "funds.csv line 9: unknown objective \"ZZ\""})
        EXPECT_NE(r.err.find(want), std::string::npos) << want << "\n" << r.err;
    // The fund of the refused family is not reported as well.
    EXPECT_EQ(r.err.find("line 10"), std::string::npos) << r.err;
    EXPECT_EQ(read_file("db/PVN.d01"), before);
    EXPECT_EQ(files_in("db").size(), 6u);
    EXPECT_EQ(pvndb("check db --quiet").status, 0);
}

// A CSV row of the fields, each quoted when it needs it.
std::string csv_row(const std::vector<std::string> &fields) {
    std::string row;
    for (size_t i = 0; i < fields.size(); i++) {
        const std::string &f = fields[i];
        if (i) row += ',';
        if (f.find_first_of(",\"\r\n") == std::string::npos) {
            row += f;
            continue;
        }
        row += '"';
        for (char c : f)
            row += c == '"' ? std::string("\"\"") : std::string(1, c);
        row += '"';
    }
    return row + "\n";
}

TEST_F(Pvndb, TextsAndFiguresThatBreakTheReportsAreRefused) {
    // Fund columns: family 0, name 1, qualifier 2, objective 3, ret1..ret10
    // 4-7, yield 8, load 9, expense 10, min_investment 11, bull 12, bear 13,
    // phone 14, size 15, cash 16, bonds 17, stocks 18, maturity 19,
    // dividends 20, note 21. Family columns: name 0, city 3, year 17.
    const std::vector<std::string> good_fund = {
        "Other", "Test Fund", "",  "G", "1", "1", "1", "1", "1", "0", "1",
        "1000",  "1",         "1", "",  "",  "",  "",  "",  "",  "",  ""};
    // All 18 columns start as "N" and then the name, assets, phone, city and year are overwritten,
    // which leaves "N" in the 13 flags, columns 4 to 16. The empty year is accepted beside rows
    // that say 2024.
    std::vector<std::string> good_family(18, "N");
    good_family[0] = "Test Family", good_family[1] = "1", good_family[2] = "";
    good_family[3] = "", good_family[17] = "";
    // Each case puts one value into one column of an otherwise good row and names a piece of the
    // report it must cause. Byte positions count from 1: in "Bad \xC3\x28 name" four good bytes
    // come first, so the report says byte 5. 99.999999999 is below 100 as written, but the nearest
    // float is 100, and it must be refused too.
    struct Case {
        bool fund;
        int column;
        std::string value, message;
    } cases[] = {
        {true, 1, "Line one\nLine two", "funds.csv line 8: name holds a line break"},
        {false, 3, "Boston\tMA", "families.csv line 5: city holds a tab"},
        {true, 2, "Class\aA", "qualifier holds the control character U+0007"},
        {true, 1, "Caf\xC2\x85", "name holds the control character U+0085"},
        {false, 2, std::string("555\0", 4), "phone holds a NUL byte"},
        {true, 21, "one\rtwo", "funds.csv line 8: note holds a carriage return"},
        {true, 21, "tab\there", "note holds a tab"},
        {false, 0, "Bad \xC3\x28 name", "families.csv line 5: name is not valid UTF-8 (byte 5)"},
        {true, 1, "\xC0\xAF", "name is not valid UTF-8 (byte 1)"},            // overlong
        {true, 2, "\xED\xA0\x80", "qualifier is not valid UTF-8 (byte 1)"},   // surrogate
        {true, 14, "555\xE2\x82", "phone is not valid UTF-8 (byte 4)"},       // cut short
        {true, 1, "\xF4\x90\x80\x80", "name is not valid UTF-8 (byte 1)"},    // past U+10FFFF
        {true, 3, "\x1b[2J", "funds.csv line 8: unknown objective \"?[2J\""}, // shown safely
        {true, 9, "99.999999999", "load must be from 0 to below 100, not 99.999999999"}, // 100.0f
        {true, 9, "-0.5", "funds.csv line 8: load must be from 0 to below 100, not -0.5"},
        {true, 9, "100", "load must be from 0 to below 100, not 100"},
        {true, 10, "250", "expense must be from 0 to below 100, not 250"},
        {true, 11, "-1", "min_investment must be 0 or more, not -1"},
        {true, 16, "100.5", "cash must be from 0 to 100, not 100.5"},
        {true, 17, "101", "bonds must be from 0 to 100, not 101"},
        {true, 18, "-1", "stocks must be from 0 to 100, not -1"},
        {true, 4, "1000.5", "ret1 must be from -1000 to 1000, not 1000.5"},
        {true, 7, "-1001", "ret10 must be from -1000 to 1000, not -1001"},
        {true, 12, "5000", "bull must be from -1000 to 1000, not 5000"},
        {true, 13, "-2000", "bear must be from -1000 to 1000, not -2000"},
        {false, 17, "1850", "families.csv line 5: year must be a whole number from 1900 to 2100"},
        {false, 17, "2024.5", "year must be a whole number from 1900 to 2100, not \"2024.5\""},
        {false, 17, "2023", "families.csv line 5: year 2023 differs from the year 2024 of line 2"},
    };
    mkdir("db", 0755);
    for (const Case &c : cases) {
        std::vector<std::string> row = c.fund ? good_fund : good_family;
        row[(size_t)c.column] = c.value;
        // Both files are written anew for every case, and the bad row goes into just one of them.
        // The other file is sound, so the failure can come only from the value under test.
        ASSERT_TRUE(write_file("families.csv", families_csv() + (c.fund ? "" : csv_row(row))));
        ASSERT_TRUE(write_file("funds.csv", funds_csv() + (c.fund ? csv_row(row) : "")));
        ToolRun r = pvndb("import --families families.csv --funds funds.csv --out db");
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        // The cases share one folder and do not use --replace. It has to stay empty, for the sake
        // of the later cases and of the good import at the end.
        EXPECT_TRUE(files_in("db").empty()) << c.message;
    }
    // The good rows themselves import.
    ASSERT_TRUE(write_file("families.csv", families_csv() + csv_row(good_family)));
    ASSERT_TRUE(write_file("funds.csv", funds_csv() + csv_row(good_fund)));
    ToolRun r = pvndb("import --families families.csv --funds funds.csv --out db");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Pvndb, ReadingStopsAtTheFirstRowTheFormatCannotHold) {
    // Each stops at its line; the bad row after it is never read.
    const std::string after = "Other,Orphan,,ZZ,,,,,,,,,,,,,,,,,,\n";
    struct Case {
        std::string families, funds, message;
    } cases[] = {
        {families_csv(), funds_csv() + std::string(3 << 20, ',') + "\n" + after,
         "funds.csv line 8: more than the header line's 22 fields"},
        {families_csv(), funds_csv() + "Other," + std::string(3 << 20, 'x') + "\n" + after,
         "funds.csv line 8: a field longer than 1024 bytes"},
        {families_csv(), funds_csv() + "Other,\"" + std::string(3 << 20, '\n'),
         "funds.csv line 8: a field longer than 1024 bytes"},
        {"name" + std::string(3 << 20, ',') + "\n", funds_csv(),
         "families.csv line 1: more than 18 columns (each known column at most once)"},
    };
    mkdir("db", 0755);
    for (const Case &c : cases) {
        ASSERT_TRUE(write_file("families.csv", c.families));
        ASSERT_TRUE(write_file("funds.csv", c.funds));
        ToolRun r = pvndb("import --families families.csv --funds funds.csv --out db");
        EXPECT_NE(r.status, 0);
        // The whole error text is compared, not a part of it. A single further message, such as
        // one about the bad row that follows, would fail the test, and this is what shows that
        // reading stopped.
        EXPECT_EQ(r.err, "pvndb: " + c.message + "\npvndb: nothing was written\n");
    }
    // 32,768 families, and a flood of bad rows.
    std::string many = "name\n";
    for (int i = 0; i < 32768; i++)
        many += "F" + std::to_string(i) + "\n";
    ASSERT_TRUE(write_file("families.csv", many));
    ToolRun r = pvndb("import --families families.csv --funds funds.csv --out db");
    EXPECT_EQ(r.err, "pvndb: families.csv line 32769: more than 32767 families (a database holds "
                     "at most 32,767)\npvndb: nothing was written\n");
    std::string bad = funds_csv().substr(0, funds_csv().find('\n') + 1);
    for (int i = 0; i < 150; i++)
        bad += after;
    ASSERT_TRUE(write_file("families.csv", families_csv()));
    ASSERT_TRUE(write_file("funds.csv", bad));
    r = pvndb("import --families families.csv --funds funds.csv --out db");
    EXPECT_NE(r.err.find("funds.csv line 101: unknown objective"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("funds.csv line 102:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("funds.csv: stopped after 100 problems"), std::string::npos) << r.err;
    EXPECT_TRUE(files_in("db").empty());
}

TEST_F(Pvndb, MalformedCsvAndMissingColumns) {
    mkdir("db", 0755);
    ASSERT_TRUE(write_file("families.csv", std::string(k_family_header) + "\"Open quote,1\n"));
    ASSERT_TRUE(write_file("funds.csv", funds_csv()));
    ToolRun r = pvndb("import --families families.csv --funds funds.csv --out db");
    EXPECT_NE(r.status, 0);
    // The quote stays open to the end of the file, so the test asks for a report with a line in it
    // but does not fix which line.
    EXPECT_NE(r.err.find("families.csv line"), std::string::npos) << r.err;
    // This header has two faults, an unknown column and no name column. Both must be reported in
    // one run.
    ASSERT_TRUE(write_file("families.csv", "assets,colour\n1,red\n"));
    r = pvndb("import --families families.csv --funds funds.csv --out db");
    EXPECT_NE(r.err.find("unknown column \"colour\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the column \"name\" is missing"), std::string::npos) << r.err;
    EXPECT_TRUE(files_in("db").empty());
}

TEST_F(Pvndb, LongTextsAreCutOnACharacterBoundary) {
    // 62 ASCII letters and then "é" (2 bytes): 64 bytes, one more than the 63 kept.
    std::string name = std::string(62, 'n') + "é";
    ASSERT_TRUE(write_file("families.csv",
                           std::string(k_family_header) + "Fam,1,,,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y,Y\n"));
    ASSERT_TRUE(write_file("funds.csv", std::string(k_fund_header) + "Fam," + name +
                                            ",,G,1,1,1,1,1,0,1,1000,1,1,,,,,,,\n"));
    mkdir("db", 0755);
    ToolRun r = pvndb("import --families families.csv --funds funds.csv --out db");
    // A text that is too long is shortened with a warning and the import still succeeds, unlike
    // the values that are refused outright.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: funds.csv line 2: name cut to 62 bytes"), std::string::npos)
        << r.err;
    ToolRun d = pvndb("dump db");
    // The comma straight after the 62 letters shows that no first half of the "é" was kept.
    EXPECT_NE(d.out.find("Fam," + std::string(62, 'n') + ",,G,"), std::string::npos) << d.out;
}

TEST_F(Pvndb, ExportToSqlite) {
    ASSERT_TRUE(write_file("families.csv", families_csv()));
    ASSERT_TRUE(write_file("funds.csv", funds_csv()));
    mkdir("db", 0755);
    ASSERT_EQ(pvndb("import --families families.csv --funds funds.csv --out db").status, 0);
    ASSERT_EQ(pvndb("export --sqlite out.sqlite db").status, 0);
    std::string rows =
        sqlite_rows("out.sqlite", "SELECT f.name, m.name, m.ret10 IS NULL, m.rank_ret1 FROM funds m"
                                  " JOIN families f ON f.number = m.family ORDER BY m.number");
    // Ranks count from 0 at the highest return: 1000 has rank 0, 12.3 rank 1, 6.5 rank 2 and -3.5
    // rank 3. The third column is 1 for the two funds without a ten-year return, which must arrive
    // as NULL and not as a number.
    EXPECT_EQ(rows, "Bay, Cove & Co|Bay Growth|0|1\n"
                    "Bay, Cove & Co|Bay \"Safe\" Bond|0|2\n"
                    "Other|Lone Fund|1|3\n"
                    "Société Zürichoise|Fonds Économique|1|0\n");
    // Notes are stored one row per line, numbered from 0. The empty middle line keeps its own row,
    // and funds 1 and 3, which have no note, have none.
    EXPECT_EQ(sqlite_rows("out.sqlite", "SELECT fund, line, text FROM notes ORDER BY fund, line"),
              "0|0|Bought in 2019, \"core\" holding.\n0|1|\n0|2|Réviser en été\n2|0|One line\n");
}

TEST_F(Pvndb, CheckFindsDamage) {
    mkdir("db", 0755);
    ASSERT_EQ(pvndb("sample --out db --funds 50 --families 5").status, 0);
    std::string funds = read_file("db/PVN.d01");
    // Slot 3 of the fund file (file 1): point its own address elsewhere. The
    // page size is the dictionary's first int16, the slot size at byte 102 of
    // the file's 104-byte entry after the 14-byte header.
    std::string dict0 = read_file("db/PVN.dbd");
    // The header and two file entries take 14 + 2 * 104 = 222 bytes, and the slot size read below
    // is in bytes 220 and 221. The dictionary must be at least that long before it is read.
    ASSERT_GT(dict0.size(), 14u + 2 * 104);
    int16_t page = 0, slot = 0;
    memcpy(&page, dict0.data(), 2);
    memcpy(&slot, dict0.data() + 14 + 104 + 102, 2);
    // Skips the first page, the 4-byte time stamp of the second, two whole slots and the two bytes
    // in front of the address in slot 3. With a page of 4096 and a slot of 100 bytes, for example,
    // that is 4096 + 4 + 200 + 2 = 4302.
    size_t slot3 = (size_t)page + 4 + 2 * (size_t)slot + 2;
    ASSERT_GT(funds.size(), slot3 + 4);
    // Flipping one bit is certain to change the address, whatever value it had.
    funds[slot3] ^= 0x01;
    ASSERT_TRUE(write_file("db/PVN.d01", funds));
    ToolRun r = pvndb("check db");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    // A truncated dictionary, and a folder without a database.
    std::string dict = read_file("db/PVN.dbd");
    ASSERT_TRUE(write_file("db/PVN.dbd", dict.substr(0, dict.size() / 2)));
    EXPECT_NE(pvndb("check db").status, 0);
    mkdir("empty", 0755);
    EXPECT_NE(pvndb("check empty").status, 0);
    EXPECT_NE(pvndb("dump empty").status, 0);
}

TEST_F(Pvndb, HelpAndBadArguments) {
    for (const char *sub : {"sample", "import", "dump", "export", "check"}) {
        ToolRun r = pvndb(std::string(sub) + " --help");
        EXPECT_EQ(r.status, 0) << sub;
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << sub;
    }
    EXPECT_NE(pvndb("").status, 0);
    EXPECT_NE(pvndb("sample").status, 0); // --out is required
    mkdir("db", 0755);
    // Five funds cannot be shared out among ten families, so the request is refused.
    EXPECT_NE(pvndb("sample --out db --funds 5 --families 10").status, 0);
    // A year a database cannot carry is a usage error.
    ASSERT_TRUE(write_file("f.csv", families_csv()));
    ASSERT_TRUE(write_file("u.csv", funds_csv()));
    // 1899 and 2101 are just outside the accepted range of 1900 to 2100. The others try a number
    // too large for 16 bits, a negative number that begins like an option, and a word.
    for (const char *year : {"70000", "1899", "2101", "-5", "twenty"}) {
        ToolRun s = pvndb(std::string("sample --out db --year ") + year);
        EXPECT_NE(s.status, 0) << year;
        EXPECT_NE(s.err.find("--year"), std::string::npos) << s.err;
        ToolRun i =
            pvndb(std::string("import --families f.csv --funds u.csv --out db --year ") + year);
        EXPECT_NE(i.status, 0) << year;
        EXPECT_NE(i.err.find("--year"), std::string::npos) << i.err;
    }
    EXPECT_TRUE(files_in("db").empty());
}

TEST_F(Pvndb, OutMakesItsFolderAndReplacesOnlyWhenTold) {
    // Neither new nor deeper exists yet, so the tool has to make both levels.
    ASSERT_EQ(pvndb("sample --out new/deeper --funds 20 --families 3").status, 0);
    EXPECT_EQ(pvndb("check new/deeper --quiet").status, 0);
    std::string before = read_file("new/deeper/PVN.d01");
    ASSERT_TRUE(write_file("families.csv", families_csv()));
    ASSERT_TRUE(write_file("funds.csv", funds_csv()));
    for (const char *cmd : {"sample --out new/deeper --funds 30 --families 4",
                            "import --families families.csv --funds funds.csv --out new/deeper"}) {
        ToolRun r = pvndb(cmd);
        EXPECT_NE(r.status, 0) << cmd;
        EXPECT_NE(r.err.find("already holds a database; give --replace"), std::string::npos)
            << r.err;
        EXPECT_EQ(read_file("new/deeper/PVN.d01"), before) << cmd;
    }
    // A journal the old database left is not rolled back onto the new one.
    ASSERT_TRUE(write_file("new/deeper/PVN.d00.jnl", std::string(4096, 'j')));
    ASSERT_EQ(
        pvndb("import --replace --families families.csv --funds funds.csv --out new/deeper").status,
        0);
    EXPECT_FALSE(std::ifstream("new/deeper/PVN.d00.jnl").good());
    ToolRun check = pvndb("check new/deeper");
    // Three families and four funds are the counts of the two CSV files, while the replaced sample
    // had 3 and 20. The total shows that the new data is in place.
    EXPECT_NE(check.out.find("3 families, 4 funds: sound"), std::string::npos) << check.err;
    // A file where the folder should be.
    ASSERT_TRUE(write_file("plain", "x"));
    ToolRun r = pvndb("sample --out plain/db");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("cannot make the folder plain/db"), std::string::npos) << r.err;
}

// ---- What check says ----

// Makes field n of dir/PVN.dbd belong to record type 2 (its entry follows the
// header and the file and record tables; the record type is at byte 10).
void field_to_type_2(const std::string &dir, int n) {
    std::string dict = read_file(dir + "/PVN.dbd");
    int16_t files, records, type = 2;
    memcpy(&files, dict.data() + 2, 2);
    memcpy(&records, dict.data() + 4, 2);
    // The table sizes come from the dictionary's own counts, so the place is right for any number
    // of files and records. With 5 files and 4 records, for example, field 1 has its record type
    // at 14 + 520 + 56 + 14 + 10 = 614. The two bytes are overwritten in place and the length
    // stays the same.
    memcpy(&dict[14 + (size_t)files * 104 + (size_t)records * 14 + (size_t)n * 14 + 10], &type, 2);
    write_file(dir + "/PVN.dbd", dict);
}

TEST_F(Pvndb, CheckFindsWhatStopsTheProgram) {
    MfSampleOptions o;
    o.funds = 40;
    o.families = 4;
    MfbData data;
    ASSERT_TRUE(mf_sample(o, &data));
    std::string error;
    mkdir("sound", 0755);
    ASSERT_TRUE(mfb_write(data, "sound", &error)) << error;
    // Two funds' ranks in measure 0 swapped where their values differ.
    MfbData swapped = data;
    // Fund a stays at 0 while b moves on until both funds have a value and the two values differ.
    // Only then do the swapped ranks contradict the measures. If no such b exists, the assertion
    // below stops the test.
    size_t a = 0, b = 1;
    while (b < swapped.funds.size() &&
           (mf_is_na(swapped.funds[b].measure[0]) || mf_is_na(swapped.funds[a].measure[0]) ||
            swapped.funds[a].measure[0] == swapped.funds[b].measure[0]))
        b++;
    ASSERT_LT(b, swapped.funds.size());
    std::swap(swapped.funds[a].rank[0], swapped.funds[b].rank[0]);
    mkdir("ranks", 0755);
    // The ranks are stored as given, with no new ranking, so the swapped pair reaches the files.
    ASSERT_TRUE(mfb_write(swapped, "ranks", &error)) << error;

    // Each case has a folder of its own, a function that damages it and the text check must print.
    // The ranks case has an empty function, because its folder was already written with the
    // swapped ranks.
    struct Case {
        const char *what, *dir;
        std::function<void()> damage;
        const char *says;
    } cases[] = {
        {"the data year's field in another record type", "year", [] { field_to_type_2("year", 1); },
         "the program stops reading the data year: Fatal error: Database error -5."},
        {"the note line field in another record type", "note", [] { field_to_type_2("note", 31); },
         "field 31"},
        {"ranks against the measures", "ranks", [] {}, "are in the wrong order for their values"},
        {"a data file that is a FIFO", "fifo",
         [] {
             // The regular file has to go first, since mkfifo fails on a name that exists. Opening
             // a FIFO to read can wait for a writer that never comes, so check has to look at the
             // kind of file beforehand.
             unlink("fifo/PVN.d02");
             mkfifo("fifo/PVN.d02", 0644);
         },
         "PVN.d02: not a regular file"},
        {"a data file that is /dev/zero", "zero",
         [] {
             // Reading /dev/zero never reaches an end, so this file too has to be turned down for
             // what it is, not for its contents.
             unlink("zero/PVN.d02");
             symlink("/dev/zero", "zero/PVN.d02");
         },
         "PVN.d02: not a regular file"},
        {"an absolute data-file name", "absolute",
         [] {
             std::string dict = read_file("absolute/PVN.dbd");
             // The entry of file 1 begins with its name, after the 14-byte header and the 104-byte
             // entry of file 0. The 13 bytes are the 12 characters of the path and the closing
             // NUL.
             memcpy(&dict[14 + 104], "/tmp/PVN.d01", 13);
             write_file("absolute/PVN.dbd", dict);
         },
         "\"/tmp/PVN.d01\" is not a plain file name in the folder"},
    };
    // The same data without damage must pass, so that the failures below can be put down to the
    // damage.
    EXPECT_EQ(pvndb("check sound --quiet").status, 0);
    for (const Case &c : cases) {
        if (std::string(c.dir) != "ranks") {
            mkdir(c.dir, 0755);
            ASSERT_TRUE(mfb_write(data, c.dir, &error)) << error;
        }
        c.damage();
        ToolRun r = pvndb(std::string("check ") + c.dir);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("the database is damaged"), std::string::npos) << c.what;
        // Check has to report the damage itself and not end on a failed assertion while reading
        // it.
        EXPECT_EQ(r.err.find("Assertion"), std::string::npos) << c.what;
    }
}

TEST_F(Pvndb, CheckReportsAnInterruptedSaveWithoutTouchingIt) {
    mkdir("db", 0755);
    ASSERT_EQ(pvndb("sample --out db --funds 20 --families 3").status, 0);
    // A program killed after its save wrote the pages, before the journal went.
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir("db") != 0 || !mf_open()) _exit(2);
        static DbFileOps ops = *dbf_default_ops();
        // Removing the journal is the last step of a save, so ending here leaves the pages written
        // and the journal present. The hook is set after mf_open, so it cannot end the child
        // during opening. _exit skips the exit handlers and buffered output inherited from the
        // test process.
        ops.unlink = [](const char *) -> int { _exit(9); };
        dbf_set_ops(&ops);
        StrList *lines = sl_create();
        sl_append(lines, "written but never committed", 0);
        mf_note_write(0, lines);
        _exit(3);
    }
    int status = 0;
    // The child must be finished before the journal is read. The status then proves that it ended
    // inside the unlink hook.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
    std::string journal = read_file("db/PVN.d00.jnl");
    ASSERT_FALSE(journal.empty());
    ToolRun r = pvndb("check db");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("db: an interrupted save is pending; it is rolled back the next time the "
                         "database is opened"),
              std::string::npos)
        << r.out << r.err;
    EXPECT_NE(r.out.find("3 families, 20 funds: sound"), std::string::npos) << r.out;
    // Check may report the pending save but must not roll it back, so the journal has to be the
    // same bytes as before.
    EXPECT_EQ(read_file("db/PVN.d00.jnl"), journal) << "check changed nothing";
    // The next open rolls it back: the note never was.
    ASSERT_EQ(chdir("db"), 0);
    ASSERT_TRUE(mf_open());
    StrList *note = mf_note_read(0);
    // No note was ever committed for fund 0, so the list must be empty again after the rollback.
    // The list belongs to the caller, who frees it.
    EXPECT_EQ(sl_count(note), 0);
    sl_free(note);
    mf_close();
    ASSERT_EQ(chdir(".."), 0);
    r = pvndb("check db");
    EXPECT_EQ(r.out.find("pending"), std::string::npos) << r.out;
}

} // namespace
