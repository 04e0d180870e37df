// helpcompile_family: family description topics made from the fund database.
#include "lists/helpcompile_family.h"

#include "funds/mfdata.h"
#include "lists/helpfile.h"
#include "support/numfmt.h"

#include <cstdio>
#include <cstring>

namespace {

// Names of the objective groups inside a sentence ("4 growth funds").
const char *const kGroupWords[MF_GROUPS] = {
    "growth",          "income",         "international",  "specialty",
    "government bond", "corporate bond", "municipal bond",
};

// Indexed by the same number as record.flags, so the order must match it. help_family_facts names
// entries 0 to 3 as services and the rest as account types, so an entry moved across that boundary
// would appear in the wrong sentence.
const char *const kServiceWords[MF_FAMILY_FLAGS] = {
    "withdrawals to a bank account",
    "telephone transfers",
    "monthly payouts",
    "discount brokerage",
    "IRA",
    "SEP-IRA",
    "SAR-SEP",
    "403b",
    "401k",
    "Keogh",
    "profit sharing",
    "gift trust",
    "variable annuity",
};

std::string money(double value) {
    char text[64];
    format_number(text, sizeof text, value, FMT_DOLLAR | FMT_COMMAS, 0, 0);
    return text;
}

std::string percent(double value, int decimals) {
    char text[64];
    format_number(text, sizeof text, value, FMT_PERCENT, 0, decimals);
    return text;
}

// Both phrases come after the number and can carry the verb: n = 1 with "fund is" and "funds are"
// gives "1 fund is", n = 0 gives "0 funds are".
std::string count_text(int n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "a, b and c"
std::string join_words(const std::vector<std::string> &words) {
    std::string out;
    for (size_t i = 0; i < words.size(); i++) {
        // The separator goes in front of each word but the first, so two words take " and " alone
        // and a single word takes nothing. An empty list gives an empty string, which is why
        // callers test for that first.
        if (i > 0) out += i + 1 == words.size() ? " and " : ", ";
        out += words[i];
    }
    return out;
}

// The figures mean something only once count is above zero. The first value sets both low and
// high; otherwise the starting zeros would pass for a real low of 0. Users test count before they
// divide sum by it.
struct Range {
    int count = 0;
    double low = 0, high = 0, sum = 0;
    void add(double v) {
        if (count == 0 || v < low) low = v;
        if (count == 0 || v > high) high = v;
        sum += v;
        count++;
    }
};

} // namespace

std::string help_family_title(const std::string &family_name) {
    return family_name + " (Family Descriptions)";
}

// One pass over the funds gathers the tallies, then each sentence is added only when there are
// figures behind it. Sentences bring their own leading blank, so any of them can be left out
// without spoiling the spacing.
std::string help_family_facts(int family) {
    MfFamilyRecord record = mf_family_record(family);
    const std::string name = record.name;

    int funds = 0, no_load = 0;
    int groups[MF_GROUPS] = {};
    Range load, expenses, minimum, five_year;
    // The next call is given the family and not the last fund, so the data module keeps the place
    // in the walk. Starting another fund walk inside this loop could disturb it.
    for (int f = mf_fund_first(family); f >= 0; f = mf_fund_next(family)) {
        FundSummary s = mf_fund_summary(f);
        funds++;
        // A fund outside the known groups still counts in funds, so the kinds listed may add up to
        // less than the total.
        if (s.group >= 0 && s.group < MF_GROUPS) groups[s.group]++;
        const float *m = s.measure;
        // A missing load counts on neither side. Zero or less counts as no load and stays out of
        // the range, so load.low is the smallest load really charged, not 0.
        if (!mf_is_na(m[MF_LOAD])) {
            if (m[MF_LOAD] <= 0)
                no_load++;
            else
                load.add(m[MF_LOAD]);
        }
        if (!mf_is_na(m[MF_EXPENSE])) expenses.add(m[MF_EXPENSE]);
        if (!mf_is_na(m[MF_MININV])) minimum.add(m[MF_MININV]);
        if (!mf_is_na(m[MF_RET5])) five_year.add(m[MF_RET5]);
    }

    std::string text = name + " has " + count_text(funds, "fund", "funds") + " in this database";
    float assets = mf_family_assets(&record);
    if (!mf_is_na(assets) && assets > 0) {
        char billions[64];
        format_number(billions, sizeof billions, assets, FMT_DOLLAR | FMT_COMMAS, 0, 1);
        text += std::string(", and its funds manage ") + billions + " billion in all";
    }
    text += ".";
    // A family without funds gets just the opening sentence, with no services, telephone or year.
    if (funds == 0) return text + "\n";

    std::vector<std::string> kinds;
    // The closing word follows the total, not the last group: 3 growth funds and 1 income fund
    // give "3 growth and 1 income funds."
    for (int g = 0; g < MF_GROUPS; g++)
        if (groups[g]) kinds.push_back(std::to_string(groups[g]) + " " + kGroupWords[g]);
    if (!kinds.empty())
        text += " Its funds: " + join_words(kinds) + (funds == 1 ? " fund." : " funds.");

    // Funds with a known load figure. "All of its funds" may be said only when this equals funds:
    // with 5 funds, of which 3 have a figure and none charges, the text speaks of the funds "with
    // a load figure" instead.
    int priced = no_load + load.count;
    if (priced > 0) {
        if (load.count == 0)
            text += priced == funds ? " All of its funds are sold without a sales load."
                                    : " None of its funds with a load figure charges a load.";
        else if (no_load == 0)
            text += " Its funds carry sales loads of " + percent(load.low, 2) + " to " +
                    percent(load.high, 2) + ".";
        else
            text += " " + count_text(no_load, "fund is", "funds are") + " sold without a load; " +
                    count_text(load.count, "fund charges", "charge") +
                    (load.count == 1 ? " a load of " + percent(load.high, 2)
                                     : " loads of up to " + percent(load.high, 2)) +
                    ".";
    }
    // Equal ends give one figure instead of a range. The average is a plain one: each fund with a
    // figure weighs the same, whatever its size.
    if (expenses.count > 0)
        text += expenses.count == 1 || expenses.low == expenses.high
                    ? " The expense ratio is " + percent(expenses.low, 2) + " a year."
                    : " Expense ratios run from " + percent(expenses.low, 2) + " to " +
                          percent(expenses.high, 2) + " a year, " +
                          percent(expenses.sum / expenses.count, 2) + " on average.";
    // A single fund needs no test of its own, because the first value added makes low and high
    // equal.
    if (minimum.count > 0)
        text += minimum.low == minimum.high
                    ? " The minimum first investment is " + money(minimum.low) + "."
                    : " Minimum first investments range from " + money(minimum.low) + " to " +
                          money(minimum.high) + ".";
    // The divisor is the number of funds with a 5-year figure, not funds: returns of 10, 14 and
    // one missing average to 12.
    if (five_year.count > 0)
        text += " The average 5-year return of its funds with a 5-year record is " +
                percent(five_year.sum / five_year.count, 1) + " a year.";

    std::vector<std::string> services, accounts;
    for (int k = 0; k < MF_FAMILY_FLAGS; k++)
        if (record.flags[k] == 'Y') (k < 4 ? services : accounts).push_back(kServiceWords[k]);
    // Starts a new paragraph, which survives the wrapping because help_wrap_text begins a new line
    // at each line feed.
    text += "\n";
    text += services.empty() ? "It offers none of the services Polvane lists."
                             : "Services: " + join_words(services) + ".";
    text += accounts.empty() ? " Account types: none of those Polvane lists."
                             : " Account types: " + join_words(accounts) + ".";
    // The extra byte ends the text even when the stored field is full and has no NUL. The first
    // character then picks the form: a digit gets the (800) prefix, other text is shown as it
    // stands, and an empty field adds no line.
    char phone[sizeof record.phone + 1];
    memcpy(phone, record.phone, sizeof record.phone);
    phone[sizeof record.phone] = '\0';
    if (phone[0] >= '0' && phone[0] <= '9')
        text += std::string("\nTelephone: (800) ") + phone + ".";
    else if (phone[0])
        text += std::string("\nTelephone: ") + phone + ".";
    text += "\nFigures for " + std::to_string(mf_data_year()) +
            ". Check the family's current terms and each fund's prospectus before investing.";
    return text + "\n";
}

std::vector<HelpExtraTopic>
help_family_topics(const std::map<std::string, std::string> &descriptions,
                   std::vector<std::string> *warnings) {
    std::vector<HelpExtraTopic> topics;
    for (int f = mf_family_first(); f >= 0; f = mf_family_next()) {
        const char *name = mf_family_name(f);
        std::string title = help_family_title(name ? name : "");
        char derived[HELP_TITLE_SIZE];
        // Running the title through the reader's own derivation shows whether a lookup would find
        // it: a leading blank or an '@' comes back changed. The heading's '@' counts towards the
        // 127 characters, and the suffix takes 22, so a name may have 104 at most. A trailing
        // blank needs its own test, since the suffix hides it from the comparison.
        help_title_from_heading(("@" + title).c_str(), derived);
        if (!name || !name[0] || title.size() + 1 > HELP_LINE_MAX || derived != title ||
            strchr(name, '@') || name[strlen(name) - 1] == ' ') {
            warnings->push_back("family '" + std::string(name ? name : "") +
                                "': no description topic (the name cannot make a topic title)");
            continue;
        }
        // An empty description counts as none, so the family still gets the factual text.
        auto given = descriptions.find(name);
        std::string body = given != descriptions.end() && !given->second.empty()
                               ? given->second
                               : help_family_facts(f);
        // A line beginning with '@' would end the topic in the help file.
        std::string wrapped = help_wrap_text(body, HELP_TEXT_WIDTH), safe;
        // Relies on help_wrap_text ending every line with a line feed. Without the last one, find
        // would return npos, end + 1 would wrap to 0, and the loop would start over without end.
        size_t start = 0;
        while (start < wrapped.size()) {
            size_t end = wrapped.find('\n', start);
            std::string line = wrapped.substr(start, end - start);
            safe += (line.empty() || line[0] != '@' ? "" : " ") + line + "\n";
            start = end + 1;
        }
        topics.push_back({title, safe});
    }
    return topics;
}
