// mfsample: invented fund families and funds with figures that fit each
// objective, from a seeded generator of our own (the same on every platform).
#include "funds/mfsample.h"

#include "support/utf8.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// splitmix64: small, fast and the same everywhere.
struct Rng {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return (double)(next() >> 11) / 9007199254740992.0; }
    int below(int n) { return n <= 1 ? 0 : (int)(uniform() * n); }
    bool chance(double p) { return uniform() < p; }
    double normal() {
        double u1 = uniform(), u2 = uniform();
        if (u1 < 1e-12) u1 = 1e-12;
        return sqrt(-2.0 * log(u1)) * cos(6.283185307179586 * u2);
    }
};

float round_to(double v, int decimals) {
    double f = pow(10.0, decimals);
    return (float)(floor(v * f + 0.5) / f);
}

// What a typical fund of each objective looks like: returns (mean and
// spread), yield, expense ratio, bull- and bear-market returns, the share
// of stocks and bonds, bond maturity (0: no bonds) and dividend frequency.
struct Profile {
    double ret, ret_sd, yield, yield_sd, expense, bull, bull_sd, bear, bear_sd;
    double stocks, bonds, maturity;
    int dividends;
};

const Profile k_profiles[MF_OBJECTIVES] = {
    {11.0, 5.0, 0.8, 0.5, 1.10, 55, 12, -12, 4, 90, 2, 0, MF_DIV_ANNUAL},      // G
    {13.0, 7.0, 0.3, 0.3, 1.30, 65, 15, -16, 5, 92, 0, 0, MF_DIV_ANNUAL},      // SC
    {10.0, 4.0, 2.0, 0.7, 0.90, 45, 9, -9, 3, 80, 10, 6, MF_DIV_QUARTERLY},    // GI
    {8.0, 3.0, 5.0, 1.0, 0.90, 30, 6, -4, 3, 40, 50, 8, MF_DIV_MONTHLY},       // I
    {9.0, 4.0, 4.5, 1.0, 0.90, 35, 8, -5, 3, 85, 10, 7, MF_DIV_QUARTERLY},     // U
    {9.5, 3.5, 3.2, 0.8, 0.85, 40, 8, -7, 3, 85, 8, 6, MF_DIV_QUARTERLY},      // EI
    {9.0, 3.0, 3.0, 0.8, 0.90, 35, 6, -6, 3, 55, 38, 9, MF_DIV_QUARTERLY},     // B
    {8.5, 3.0, 2.8, 0.8, 1.00, 32, 6, -6, 3, 50, 35, 7, MF_DIV_QUARTERLY},     // AA
    {7.5, 2.5, 5.5, 1.0, 0.90, 25, 5, -2, 2.5, 20, 70, 9, MF_DIV_MONTHLY},     // FI
    {9.0, 6.0, 1.2, 0.6, 1.50, 40, 12, -13, 5, 88, 2, 0, MF_DIV_ANNUAL},       // INT
    {7.0, 3.5, 6.0, 1.2, 1.30, 22, 6, -3, 3, 0, 92, 8, MF_DIV_MONTHLY},        // IB
    {10.0, 9.0, 0.8, 0.5, 1.80, 55, 20, -18, 7, 90, 0, 0, MF_DIV_ANNUAL},      // IS
    {11.0, 7.0, 0.5, 0.4, 1.40, 55, 18, -14, 6, 92, 0, 0, MF_DIV_ANNUAL},      // S
    {14.0, 9.0, 0.1, 0.1, 1.50, 80, 20, -20, 6, 95, 0, 0, MF_DIV_ANNUAL},      // T
    {13.0, 7.0, 0.3, 0.3, 1.40, 70, 18, -10, 5, 93, 0, 0, MF_DIV_ANNUAL},      // HC
    {7.0, 8.0, 1.0, 0.6, 1.40, 40, 15, -15, 6, 90, 2, 0, MF_DIV_SEMIANNUAL},   // NR
    {4.0, 11.0, 1.0, 0.8, 1.60, 30, 25, -20, 10, 88, 0, 0, MF_DIV_SEMIANNUAL}, // PM
    {12.0, 6.0, 1.5, 0.6, 1.30, 65, 15, -14, 5, 92, 0, 0, MF_DIV_ANNUAL},      // F
    {7.5, 2.0, 6.5, 0.8, 0.70, 22, 4, 1.5, 2, 0, 95, 10, MF_DIV_MONTHLY},      // GB
    {7.8, 1.8, 7.0, 0.7, 0.80, 20, 3, 2.0, 1.5, 0, 95, 7, MF_DIV_MONTHLY},     // MG
    {8.2, 2.2, 7.2, 0.8, 0.80, 24, 4, 0.5, 2, 0, 94, 9, MF_DIV_MONTHLY},       // CB
    {9.5, 4.0, 9.5, 1.2, 1.10, 35, 8, -6, 4, 3, 90, 8, MF_DIV_MONTHLY},        // HY
    {6.5, 1.5, 5.5, 0.6, 0.70, 18, 3, 1.0, 2, 0, 96, 15, MF_DIV_MONTHLY},      // MB
};

// How common each objective is (per thousand funds, roughly).
const int k_objective_weight[MF_OBJECTIVES] = {120, 60, 90, 25, 25, 40, 40, 20, 20, 60, 25, 15,
                                               20,  25, 20, 12, 8,  10, 60, 30, 45, 30, 100};

// Name stems of funds by objective.
const char *const k_fund_words[MF_OBJECTIVES][3] = {
    {"Growth", "Capital Growth", "Aggressive Growth"},
    {"Small Company", "Emerging Growth", "Small Cap"},
    {"Growth & Income", "Total Return", "Blue Chip"},
    {"Income", "Income Builder", "Monthly Income"},
    {"Utilities", "Utility Income", "Power & Light"},
    {"Equity Income", "Dividend Income", "Value Income"},
    {"Balanced", "Conservative Balanced", "Moderate Allocation"},
    {"Asset Allocation", "Strategic Allocation", "Lifecycle"},
    {"Flexible Income", "Multi-Sector Income", "Strategic Income"},
    {"International", "Overseas", "World Equity"},
    {"International Bond", "Global Income", "World Bond"},
    {"Pacific Basin", "Europe", "Emerging Markets"},
    {"Sector Rotation", "Special Situations", "Real Estate"},
    {"Technology", "Science & Technology", "Communications"},
    {"Health Sciences", "Medical Research", "Health Care"},
    {"Natural Resources", "Energy", "Global Resources"},
    {"Gold & Precious Metals", "Precious Metals", "Gold"},
    {"Financial Services", "Banking & Finance", "Regional Banks"},
    {"U.S. Government", "Treasury", "Intermediate Government"},
    {"GNMA", "Mortgage Securities", "Government Mortgage"},
    {"Corporate Bond", "Investment Grade Bond", "Bond Fund"},
    {"High Yield", "High Income", "Opportunity Income"},
    {"Tax-Free Bond", "Municipal Income", "Tax-Exempt"},
};

const char *const k_first[] = {
    "Ash",   "Birch",  "Cedar",  "Elm",     "Fern",    "Hazel",  "Larch", "Maple",
    "Rowan", "Sorrel", "Wren",   "Heron",   "Otter",   "Lark",   "Finch", "Quill",
    "Slate", "Flint",  "Cobble", "Thistle", "Bramble", "Linden", "Alder", "Juniper",
};
const char *const k_second[] = {"brook", "combe", "field", "ridge",  "haven", "mere",
                                "wick",  "stead", "ford",  "hollow", "moor",  "vale",
                                "gate",  "cliff", "shaw",  "ley"};
const char *const k_suffix[] = {"Funds",   "Mutual Funds",    "Investment Trust",
                                "Capital", "Family of Funds", "Advisers"};
// A few names written with letters beyond ASCII, as real data has them.
const char *const k_accented[] = {"Côte-Lumière Placements", "Grünwald Kapital",
                                  "Søndervik Fonds",         "Société Bellerive",
                                  "Zürichberg Anlage",       "Montaña Azul Fondos"};
const char *const k_qualifiers[] = {"Class A", "Class B",         "Institutional",
                                    "Retail",  "Investor Shares", "Service Shares"};
const char *const k_cities[] = {
    "Boston, MA",    "New York, NY",    "Denver, CO",      "Chicago, IL", "San Mateo, CA",
    "Baltimore, MD", "Kansas City, MO", "Minneapolis, MN", "Houston, TX", "Portland, OR"};
const int k_min_investments[] = {250,  500,  1000, 1000, 1000,  2000,
                                 2500, 2500, 3000, 5000, 10000, 25000};
const double k_loads[] = {3.0, 4.0, 4.5, 4.75, 5.0, 5.5, 5.75};
const double k_flag_chance[MF_FAMILY_FLAGS] = {0.70, 0.85, 0.60, 0.25, 0.95, 0.60, 0.30,
                                               0.45, 0.50, 0.55, 0.40, 0.10, 0.20};

void copy_text(char *dest, size_t size, const std::string &text) {
    size_t n = utf8_cut(text.c_str(), size - 1);
    memset(dest, 0, size);
    memcpy(dest, text.data(), n);
}

void phone(Rng &rng, char *dest, size_t size, bool toll_free) {
    // 555-01xx numbers are set aside for fiction.
    if (toll_free) {
        snprintf(dest, size, "555-01%02d", rng.below(100));
    } else {
        int area = 201 + rng.below(700);
        snprintf(dest, size, "(%03d) 555-01%02d", area, rng.below(100));
    }
}

int pick_objective(Rng &rng) {
    int total = 0;
    for (int w : k_objective_weight)
        total += w;
    int r = rng.below(total);
    for (int i = 0; i < MF_OBJECTIVES; i++) {
        if (r < k_objective_weight[i]) return i;
        r -= k_objective_weight[i];
    }
    return 0;
}

// A sponsor's name from two word lists. The draws are separate statements:
// the operands of one + may be evaluated in either order, and the sample must
// be the same whichever compiler built the tool.
std::string sponsor_stem(Rng &rng) {
    std::string stem = k_first[rng.below(24)];
    stem += k_second[rng.below(16)];
    return stem;
}

std::string family_name(Rng &rng, int index, std::set<std::string> &used) {
    for (int attempt = 0;; attempt++) {
        std::string name;
        if (index % 17 == 5 && attempt == 0) {
            name = k_accented[(index / 17) % 6];
        } else {
            name = sponsor_stem(rng);
            name += " ";
            name += k_suffix[rng.below(6)];
            if (attempt > 20) name += " " + std::to_string(attempt / 20 + 1);
        }
        if (name != "Other" && used.insert(name).second) return name;
    }
}

void make_fund(Rng &rng, MfbFund *f, int family, const std::string &stem, bool load_family) {
    memset(f, 0, sizeof *f);
    f->family = family;
    int obj = pick_objective(rng);
    const Profile &p = k_profiles[obj];
    f->objective = (int16_t)obj;
    f->group = (int16_t)mf_objective_group(obj);
    std::string name = stem + " " + k_fund_words[obj][rng.below(3)];
    copy_text(f->name, sizeof f->name, name);

    // One latent "boldness" drives returns, bull and bear results together.
    double z = rng.normal();
    double skill = rng.normal() * 0.4;
    double ret = p.ret + p.ret_sd * (0.5 * z + skill);
    f->measure[MF_RET1] = round_to(ret + p.ret_sd * 1.2 * rng.normal(), 1);
    f->measure[MF_RET3] = round_to(ret + p.ret_sd * 0.6 * rng.normal(), 1);
    f->measure[MF_RET5] = round_to(ret + p.ret_sd * 0.35 * rng.normal(), 1);
    f->measure[MF_RET10] = round_to(ret + p.ret_sd * 0.2 * rng.normal(), 1);
    f->measure[MF_YIELD] = round_to(fmax(0.0, p.yield + p.yield_sd * rng.normal()), 2);
    double load = 0.0;
    if (load_family ? rng.chance(0.7) : rng.chance(0.12)) load = k_loads[rng.below(7)];
    f->measure[MF_LOAD] = (float)load;
    double expense = p.expense * exp(0.25 * rng.normal()) + (load > 0 ? 0.2 : 0.0);
    f->measure[MF_EXPENSE] = round_to(fmax(0.1, expense), 2);
    f->measure[MF_MININV] = (float)k_min_investments[rng.below(12)];
    f->measure[MF_BULL] = round_to(p.bull + p.bull_sd * (0.8 * z + 0.3 * rng.normal()), 1);
    f->measure[MF_BEAR] = round_to(p.bear - p.bear_sd * (0.8 * z + 0.4 * rng.normal()), 1);

    // Young funds have no long-term record; a few figures are simply missing.
    double age = rng.uniform();
    if (age < 0.30) f->measure[MF_RET10] = MF_NA;
    if (age < 0.14) f->measure[MF_RET5] = MF_NA;
    if (age < 0.08) {
        f->measure[MF_RET3] = MF_NA;
        f->measure[MF_BULL] = MF_NA;
        f->measure[MF_BEAR] = MF_NA;
    }
    if (age < 0.02) f->measure[MF_RET1] = MF_NA;
    if (rng.chance(0.01)) f->measure[MF_YIELD] = MF_NA;
    if (rng.chance(0.01)) f->measure[MF_EXPENSE] = MF_NA;
    if (rng.chance(0.02)) f->measure[MF_MININV] = MF_NA;

    MfFundDetail &d = f->detail;
    phone(rng, d.phone, sizeof d.phone, rng.chance(0.8));
    d.size = round_to(exp(log(300.0) + 1.3 * rng.normal()), 1);
    double cash = 1.0 + rng.uniform() * 9.0;
    double bonds = fmin(100.0 - cash, fmax(0.0, p.bonds + (p.bonds > 0 ? 6.0 * rng.normal() : 0)));
    d.cash = round_to(cash, 1);
    d.bonds = round_to(bonds, 1);
    d.stocks = round_to(fmax(0.0, 100.0 - d.cash - d.bonds), 1); // the three add up to 100
    d.maturity = (p.maturity > 0 && d.bonds > 0)
                     ? round_to(fmax(0.5, p.maturity + 2.0 * rng.normal()), 1)
                     : MF_NA;
    d.dividends = (int16_t)(rng.chance(0.04)  ? MF_DIV_NA
                            : rng.chance(0.1) ? MF_DIV_SEMIANNUAL
                                              : p.dividends);
    if (rng.chance(0.15)) copy_text(d.qualifier, sizeof d.qualifier, k_qualifiers[rng.below(6)]);
}

} // namespace

bool mf_sample(const MfSampleOptions &o, MfbData *data) {
    if (o.families < 1 || o.families > 0x7FFF || o.funds < o.families || o.funds > 0x7FFF)
        return false;
    Rng rng{o.seed * 0x2545F4914F6CDD1Dull + 7};
    data->year = (int16_t)o.year;
    data->note = "Sample data, seed " + std::to_string(o.seed);
    data->families.clear();
    data->funds.clear();

    // Family sizes fall off with rank, as in the real market; every family
    // has at least one fund, and "Other" collects funds of small sponsors.
    int m = o.families;
    std::vector<double> weight((size_t)m);
    double total = 0;
    for (int i = 0; i < m; i++)
        total += weight[(size_t)i] = 1.0 / pow(i + 1.0, 0.9);
    std::vector<int> count((size_t)m, 1);
    int left = o.funds - m;
    int given = 0;
    for (int i = 0; i < m; i++) {
        int extra = (int)(left * weight[(size_t)i] / total);
        count[(size_t)i] += extra;
        given += extra;
    }
    for (int i = 0; given < left; i = (i + 1) % m, given++)
        count[(size_t)i]++;

    std::set<std::string> used;
    // The families are stored in an order of their own (the program sorts by name).
    int other = m > 1 ? m / 3 : 0;
    for (int i = 0; i < m; i++) {
        MfFamilyRecord r;
        memset(&r, 0, sizeof r);
        std::string name = i == other ? "Other" : family_name(rng, i, used);
        copy_text(r.name, MF_FAMILY_NAME_SIZE, name);
        phone(rng, r.phone, sizeof r.phone, rng.chance(0.7));
        copy_text(r.spare, 24, k_cities[rng.below(10)]);
        double bigness = i == other ? 0.5 : 1.0 - (double)i / m;
        for (int k = 0; k < MF_FAMILY_FLAGS; k++) {
            double p = fmin(0.98, k_flag_chance[k] * (0.6 + 0.6 * bigness));
            r.flags[k] = rng.chance(p) ? 'Y' : 'N';
        }
        data->families.push_back(r);

        // The family's own stem for fund names: its first word.
        std::string stem = name.substr(0, name.find(' '));
        bool load_family = rng.chance(0.35);
        double assets = 0;
        for (int j = 0; j < count[(size_t)i]; j++) {
            MfbFund f;
            // Funds of small sponsors carry their sponsor's own name.
            std::string fund_stem = i == other ? sponsor_stem(rng) : stem;
            make_fund(rng, &f, i, fund_stem, load_family);
            assets += f.detail.size;
            data->funds.push_back(f);
        }
        // Total assets in billions, a little above the funds listed here.
        float value = rng.chance(0.05) ? MF_NA : round_to(assets * 1.15 / 1000.0, 2);
        mf_family_set_assets(&data->families.back(), value);
    }
    mfb_rank(data);
    return true;
}
