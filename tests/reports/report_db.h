// The fixed database of the report tests: three families and nine funds
// whose orderings by 5-year return and by load are known, one fund without
// a 10-year return and one without a 5-year return.
#pragma once

#include "funds/mfbuild.h"
#include "tests/funds/sample_db.h"

#include <gtest/gtest.h>

#include <string>

inline MfbData report_db_data(void) {
    MfbData d;
    d.year = 2025;
    d.families = {family("Alpha Funds"), family("Beta Group"), family("Gamma Trust")};
    const float NA = MF_NA;
    // 1, 3, 5, 10 years, yield, load, expenses, minimum, bull, bear
    d.funds = {
        fund(0, "Alpha Growth", 0, {18.0f, 14.0f, 12.0f, 10.5f, 1.0f, 0.0f, 0.8f, 1000, 20, -5}),
        fund(0, "Alpha Income", 3, {8.0f, 7.5f, 7.0f, 6.5f, 4.5f, 0.0f, 0.6f, 2500, 10, 2}),
        fund(0, "Alpha Muni", 22, {4.0f, 5.0f, 5.5f, 5.8f, 5.0f, 0.0f, 0.5f, 3000, 5, 3}),
        fund(1, "Beta Growth", 0, {21.0f, 15.2f, 12.8f, 11.1f, 0.5f, 0.0f, 0.9f, 1000, 25, -8}),
        fund(1, "Beta Bond", 18, {6.0f, 6.5f, 6.8f, 7.0f, 6.0f, 1.0f, 0.7f, 1000, 4, 4}),
        fund(1, "Beta Young", 1, {30.0f, 10.0f, 4.0f, NA, 0.0f, 3.0f, 1.5f, 500, 35, -15}),
        fund(2, "Gamma Tech", 13, {25.0f, 13.0f, 11.5f, 9.0f, 0.0f, 2.0f, 1.2f, 2000, 40, -20}),
        fund(2, "Gamma Value", 2, {10.0f, 9.0f, 6.0f, 8.0f, 2.0f, 4.5f, 1.0f, 1000, 15, -3}),
        fund(2, "Gamma Gold", 16, {-10.0f, 2.0f, NA, NA, 1.0f, 5.0f, 1.8f, 1000, 10, 5}),
    };
    mfb_rank(&d);
    return d;
}

// Writes the database into dir (not opened).
inline void write_report_db(const std::string &dir) {
    MfbData d = report_db_data();
    std::string error;
    ASSERT_TRUE(mfb_write(d, dir, &error)) << error;
}
