// The fixed labels and texts of the string table.
#include "support/resources.h"
#include "support/strlist.h"

#include <cstring>
#include <gtest/gtest.h>

// Pairs a string table id with the exact text expected under it. The first test looks each pair up
// on its own, while the second loads runs of neighbouring ids as lists, the way headers and
// objectives are used, and checks their counts and the width of two dash lines.
struct Label {
    int id;
    const char *text;
};

TEST(Labels, EveryFixedTextIsInTheTable) {
    // The ids have gaps and some texts occur under two ids, such as "Growth" under 150 and 160, so
    // entries are matched by id and never by text. Format strings are compared unformatted: %s, %g
    // and the doubled %% must stand in the table exactly as here, because a changed placeholder
    // would no longer fit the arguments passed with it.
    const Label labels[] = {
        {100, "Grw"},
        {101, "Inc"},
        {102, "Int"},
        {103, "Spc"},
        {104, "GBd"},
        {105, "CBd"},
        {106, "MBd"},
        {150, "Growth"},
        {151, "Income"},
        {152, "International"},
        {153, "Specialty"},
        {154, "Gov't Bonds"},
        {155, "Corporate Bonds"},
        {156, "Municipal Bonds"},
        {160, "Growth"},
        {161, "Small Company"},
        {162, "Growth/Income"},
        {163, "Income"},
        {164, "Utilities"},
        {165, "Equity/Income"},
        {166, "Balanced"},
        {167, "Asset Allocation"},
        {168, "Flexible Income"},
        {169, "International"},
        {170, "International Bond"},
        {171, "Intl. Specialty"},
        {172, "Sector"},
        {173, "Technology"},
        {174, "Health Care"},
        {175, "Natural Resources"},
        {176, "Precious Metals"},
        {177, "Financial"},
        {178, "Gov't Bonds"},
        {179, "Gov't-Backed Mortgages"},
        {180, "Corporate Bonds"},
        {181, "High-Yield Corp. Bonds"},
        {182, "Municipal Bonds"},
        {200, "1 Year Return"},
        {201, "3 Year Avg. Return"},
        {202, "5 Year Avg. Return"},
        {203, "10 Year Avg. Return"},
        {204, "Yield"},
        {205, "Load"},
        {206, "Expense"},
        {207, "Min. Investment"},
        {208, "Risk Adj. Performance"},
        {300, "N/A"},
        {302, "Monthly"},
        {304, "Quarterly"},
        {306, "Semi-annually"},
        {308, "Annually"},
        {500, "No groups match the criteria."},
        {502, "No funds match the criteria."},
        {504, "Years"},
        {505, "Months"},
        {510, "Database unavailable."},
        {512, "'%s' has been changed!  Save changes?"},
        {513, "Save"},
        {514, "Discard"},
        {515, "Cancel"},
        {517, "Save as:"},
        {525, "  End of         Balance       Balance         Annual"},
        {526, "   Year        (w/ Infl.)    (Infl. Adj)     Investment"},
        {527, "  ------      ------------   ------------   ------------"},
        {540, "  End of         Balance       Balance       Total Load"},
        {541, "  Period       (With Load)    (No Load)     and Expenses"},
        {545, "Fund                        Obj  Yld   1Yr   3Yr   5Yr  10Yr  Load Exp"},
        {550, "                            No of  Assets   Avg    Avg    Min    Avg"},
        {551, "Family                      Funds   $Bil   Load    Exp    Inv    5Yr"},
        {560, "Cannot perform calculation:  %s"},
        {562, "Please take a look at your numbers for reasonableness."},
        {564, "Initial balance would %s %g."},
        {566, "Amount would %s %.0f."},
        {568, "Rate would %s %g%%."},
        {570, "Term would %s %g."},
        {572, "exceed"},
        {574, "be below"},
        {580, "Untitled"},
        {582, "Untitled Savings Projection"},
        {584, "Untitled Annuity Projection"},
        {586, "Untitled Fund Projection"},
        {588, "Fund Projection: %s"},
        {590, "Invalid file format."},
    };
    for (const Label &l : labels) {
        const char *t = res_string(l.id);
        // Stops the test at the first id that is not in the table, since the comparison needs a
        // text; the id is printed to show which one. A wrong text merely fails its own entry and
        // the loop goes on.
        ASSERT_NE(t, nullptr) << l.id;
        EXPECT_STREQ(t, l.text) << l.id;
    }
}

TEST(Labels, ColumnHeaderSetsAreComplete) {
    // Each table's header is a run of ids loaded as one list.
    const int runs[][2] = {{520, 522}, {525, 527}, {530, 532}, {535, 537},
                           {540, 542}, {545, 546}, {550, 552}};
    for (auto &r : runs) {
        StrList *l = res_load_list(r[0], r[1]);
        ASSERT_NE(l, nullptr) << r[0];
        // With both ends included, 520 to 522 must give 3 lines and 545 to 546 must give 2. A
        // missing id inside a run would show as a lower count.
        EXPECT_EQ(sl_count(l), r[1] - r[0] + 1);
        // The loaded list belongs to the caller and is freed on each pass.
        sl_free(l);
    }
    // The dash lines span the report lines they underline.
    EXPECT_EQ(strlen(res_string(546)), 71u); // fund line width
    EXPECT_EQ(strlen(res_string(552)), 69u); // family line width
    StrList *objectives = res_load_list(160, 182);
    ASSERT_NE(objectives, nullptr);
    // One entry for each id from 160 to 182, and 182 - 160 + 1 = 23.
    EXPECT_EQ(sl_count(objectives), 23);
    sl_free(objectives);
}
