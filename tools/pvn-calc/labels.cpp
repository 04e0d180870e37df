// labels: window labels from the projection definitions.
//
// A definition is the range of string-table lines its index entry names
// ("first last"). Only the item kind, the id and the first quoted text of a line
// are needed here: "T 150 1 3 45 1 ' Starting Balance'" is label 150.
#include "tools/pvn-calc/labels.h"

#include "projections/projlabels.h"
#include "support/resources.h"
#include "support/textfill.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

const int LABEL_IDS[11] = {150, 151, 152, 153, 154, 250, 251, 252, 350, 351, 352};

struct Definition {
    std::map<int, std::string> text; // label and control texts by item id
};

Definition load_definition(int index_id) {
    Definition def;
    const char *range = res_string(index_id);
    if (!range) return def;
    char *end = nullptr;
    const long first = strtol(range, &end, 10);
    const long last = strtol(end, nullptr, 10);
    for (long id = first; id <= last && id - first < 1000; id++) {
        const char *line = res_string((int)id);
        if (!line || (line[0] != 'T' && line[0] != 'R') || line[1] != ' ') continue;
        const int item = (int)strtol(line + 2, nullptr, 10);
        const char *open = strchr(line, '\'');
        const char *close = open ? strchr(open + 1, '\'') : nullptr;
        if (!close) continue;
        def.text[item] = std::string(open + 1, close);
    }
    return def;
}

// A label format filled with up to two words by substitution.
std::string fill_format(const std::string &format, const std::string &a, const std::string &b) {
    char out[256];
    text_fill(out, sizeof out, format.c_str(), a.c_str(), b.c_str());
    return out;
}

} // namespace

void calc_labels(const ProjectionRecord *rec, CalcLabels *labels) {
    const int index = rec->kind == PROJ_FUND ? 1018 : rec->kind == PROJ_ANNUITY ? 1002 : 1000;
    Definition def = load_definition(index);
    auto has = [&](int id) { return def.text.count(id) != 0; };
    auto get = [&](int id) { return has(id) ? def.text[id] : std::string(); };

    for (int i = 0; i < 11; i++) {
        labels->present[i] = has(LABEL_IDS[i]);
        labels->text[i] = get(LABEL_IDS[i]);
    }
    const std::string period_word = get(rec->monthly ? 111 : 110);
    if (has(502))
        labels->text[1] =
            fill_format(get(502), period_word, rec->grow_with_inflation ? get(501) : "");
    if (has(503)) labels->text[3] = fill_format(get(503), get(rec->monthly ? 505 : 504), "");
    if (has(602))
        labels->text[4] = fill_format(get(602), rec->deflate_end_balance ? get(601) : "", "");
    // The solved quantity's label starts with "*" in place of its leading blank.
    for (int q = 0; q < 5; q++) {
        char buf[256];
        snprintf(buf, sizeof buf, "%s", labels->text[q].c_str());
        proj_label_mark(buf, sizeof buf, q == rec->solve_for);
        labels->text[q] = buf;
    }
    const char **slots[11] = {
        &labels->view.quantity[0],  &labels->view.quantity[1],  &labels->view.quantity[2],
        &labels->view.quantity[3],  &labels->view.quantity[4],  &labels->view.inflation[0],
        &labels->view.inflation[1], &labels->view.inflation[2], &labels->view.fund[0],
        &labels->view.fund[1],      &labels->view.fund[2]};
    for (int i = 0; i < 11; i++)
        *slots[i] = labels->present[i] ? labels->text[i].c_str() : nullptr;
}
