// graphload: the graph definition loader.
//
// Reads the lines of one definition through forms/formread.h and builds a
// GraphObject. Every failure sets form_status (1 memory, 2 invalid) and frees
// everything built so far.
#include "graphs/graphload.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "forms/formread.h"
#include "support/memory.h"
#include "support/textfill.h"

namespace {

// More values than this in one graph are refused as a definition error: the
// program's graphs hold a few dozen, and the arrays are made in one go.
const long MAX_VALUES = 262144;

// Keywords are matched on their first letter alone, in either case. The cast keeps toupper defined
// for bytes above 127, and an empty word gives '\0', which matches no keyword.
char first_upper(const char *word) {
    return (char)toupper((unsigned char)word[0]);
}

// Returns 0 so a parser can record the status and fail in one statement; no_memory works the same
// way.
int invalid(void) {
    form_status = FORM_STATUS_INVALID;
    return 0;
}

int no_memory(void) {
    form_status = FORM_STATUS_MEMORY;
    return 0;
}

// Copies before freeing, so a failed copy leaves the old text in place and still owned by the
// graph. A repeated keyword therefore replaces the earlier text without leaking it.
int set_text(char **dest, const char *word) {
    char *copy = mem_strdup(word);
    if (!copy) return no_memory();
    mem_free(*dest);
    *dest = copy;
    return 1;
}

// Only for a fresh axis: the memset would drop pointers to a title, format or labels already held.
void axis_defaults(GraphAxis *a) {
    memset(a, 0, sizeof *a);
    a->flags = GRAPH_AXIS_TICKS;
    a->intervals_requested = 6;
    a->scale = 1.0;
    a->factor = 1.0;
}

// The marker of legend item i when the definition gives none.
char default_marker(int type, int i) {
    // Both sequences wrap: types P and X run from 'A' (item 0) to 'Z' (item 25) and back to 'A' at
    // 26, the others restart at the table's first entry with item 9.
    static const char table[9] = {23, 28, 26, 29, 31, 27, 30, 25, 24};
    if (type == 'P' || type == 'X') return (char)(65 + i % 26);
    return table[i % 9];
}

// "G title type points [series]"
int read_first_line(GraphObject *g) {
    char word[DEF_WORD_MAX + 1];
    // No line can mean a reader error or simply an empty range; only the second leaves the status
    // OK, and it counts as invalid here.
    if (!def_next_line()) {
        if (form_status == FORM_STATUS_OK) form_status = FORM_STATUS_INVALID;
        return 0;
    }
    if (!def_read_word(word) || first_upper(word) != 'G') return invalid();
    if (!def_read_word(word)) return invalid();
    if (!set_text(&g->window_title, word)) return 0;
    if (!def_read_word(word)) return invalid();
    g->type = (int16_t)first_upper(word);
    int16_t points = 0, series = 0;
    if (!def_read_int(&points) || points < 1) return invalid();
    // Types P and X have a fixed series count and one legend item per point; other types must give
    // the series count and have one legend item per series. "G t P 5" makes 1 x 5 values and 5
    // legend items, "G t B 12 3" makes 3 x 12 values and 3 legend items.
    if (g->type == 'P') {
        series = 1;
        g->legend_allocated = points;
    } else if (g->type == 'X') {
        series = 2;
        g->legend_allocated = points;
    } else {
        if (!def_read_int(&series) || series < 1) return invalid();
        g->legend_allocated = series;
    }
    // Checked before anything is allocated: 32767 points pass with 8 series (262136 values) and
    // are refused with 9.
    if ((long)points * series > MAX_VALUES) return invalid();
    g->points_allocated = points;
    g->values = (float **)mem_calloc((size_t)series, sizeof(float *));
    if (!g->values) return no_memory();
    // Set before the rows are made, so if a later row fails the graph already records how many row
    // pointers there are, the unmade ones still null.
    g->series_allocated = series;
    for (int s = 0; s < series; s++) {
        g->values[s] = (float *)mem_calloc((size_t)points, sizeof(float));
        if (!g->values[s]) return no_memory();
    }
    g->legend_texts = (char **)mem_calloc((size_t)g->legend_allocated, sizeof(char *));
    if (!g->legend_texts) return no_memory();
    return 1;
}

// "S integer word": a label table entry.
int read_label(GraphObject *g) {
    int16_t number;
    char word[DEF_WORD_MAX + 1];
    if (!def_read_int(&number) || !def_read_word(word)) return invalid();
    // A number is kept once: a later S line with the same number replaces the earlier entry. The
    // loop must stop after the removal because e is no longer valid.
    for (StrEntry *e = sl_first(g->labels); e; e = sl_next(g->labels, e))
        if (sl_data(e) == number) {
            sl_remove(g->labels, e);
            break;
        }
    if (!g->labels && !(g->labels = sl_create())) return no_memory();
    if (!sl_append(g->labels, word, number)) return no_memory();
    return 1;
}

// "V (list) (list) ...": one list per series.
int read_values(GraphObject *g) {
    // Every series needs a list, but a list may be short: with 3 points, "(1 2)" sets points 0 and
    // 1 and leaves point 2 at its earlier value, 0 after allocation.
    for (int s = 0; s < g->series_allocated; s++) {
        const XList *list;
        if (!def_read_list(&list)) return invalid();
        // This bound is what keeps p inside the row in the loop below.
        if (xl_count(list) > g->points_allocated) return invalid();
        int p = 0;
        for (XItem *it = xl_first(list); it; it = xl_next(list, it), p++) {
            float v;
            switch (xl_type(list, it)) {
            case XL_INT16:
                v = (float)xl_int16(list, it);
                break;
            case XL_INT32:
                v = (float)xl_int32(list, it);
                break;
            case XL_DOUBLE: {
                double d = xl_double(list, it);
                // A number beyond the float range would not convert; such a
                // point is as good as no value.
                v = std::isfinite(d) && std::fabs(d) <= 3.4e38 ? (float)d : graph_na();
                break;
            }
            case XL_TEXT: {
                const char *t = xl_text(list, it);
                // Accepts exactly "NA" in either case. The tests run left to right, so a shorter
                // text fails at its terminator before anything past it is read.
                if (toupper((unsigned char)t[0]) != 'N' || toupper((unsigned char)t[1]) != 'A' ||
                    t[2] != '\0')
                    return invalid();
                v = graph_na();
                break;
            }
            default:
                return invalid();
            }
            g->values[s][p] = v;
        }
    }
    // All allocated points count as used, even where a list was short. Without a V line both
    // counts stay 0.
    g->points_used = g->points_allocated;
    g->series_used = g->series_allocated;
    return 1;
}

// One line of an axis block; *done when it was E.
int read_axis_line(GraphAxis *a, int *done) {
    char word[DEF_WORD_MAX + 1];
    if (def_peek() == 0) return 1; // an empty line
    if (!def_read_word(word)) return invalid();
    switch (first_upper(word)) {
    case 'E':
        *done = 1;
        return 1;
    case 'F':
        if (def_read_word(word)) {
            // The tick format: one real, its width and precision bounded.
            if (!text_template_fits(word, "f")) return invalid();
            return set_text(&a->format, word);
        }
        // F with no word after it removes a format set earlier.
        mem_free(a->format);
        a->format = nullptr;
        return 1;
    case 'H': {
        // A bare H turns the ticks on; with a word, only one starting with T does. A label count
        // is read either way, so "H F 3 a b c" hides the ticks but still fixes three labels.
        int on = 1;
        if (def_read_word(word)) on = first_upper(word) == 'T';
        if (on)
            a->flags |= GRAPH_AXIS_TICKS;
        else
            a->flags &= (uint8_t)~GRAPH_AXIS_TICKS;
        int16_t n;
        if (def_read_int(&n) && n > 0) {
            char **labels = (char **)mem_calloc((size_t)n, sizeof(char *));
            if (!labels) return no_memory();
            // The old labels must go before label_slots is overwritten, since the loop relies on
            // the old count.
            if (a->labels)
                for (int i = 0; i < a->label_slots; i++)
                    mem_free(a->labels[i]);
            mem_free(a->labels);
            // Attached before it is filled, so a failure halfway leaves the array with the axis
            // and not leaked.
            a->labels = labels;
            a->label_slots = n;
            // Fewer words than n is allowed: "H T 4 a b" leaves slots 2 and 3 null.
            for (int i = 0; i < n && def_read_word(word); i++)
                if (!set_text(&labels[i], word)) return 0;
            a->flags |= GRAPH_AXIS_FIXED_LABELS;
            a->intervals_requested = n;
        }
        return 1;
    }
    case 'R': {
        double lo, hi;
        if (!def_read_number(&lo) || !def_read_number(&hi)) return invalid();
        // Both bounds are read and checked before either is stored, so a bad R line never leaves
        // half a range.
        if (!std::isfinite(lo) || !std::isfinite(hi)) return invalid();
        a->minimum = lo;
        a->maximum = hi;
        a->flags |= GRAPH_AXIS_FIXED_RANGE;
        return 1;
    }
    case 'S': {
        // The word and the number are each optional: "S L 1000" sets a logarithmic axis and a
        // scale of 1000. A word not starting with L is consumed without effect.
        if (def_read_word(word) && first_upper(word) == 'L') a->flags |= GRAPH_AXIS_LOG;
        double scale;
        // A zero divisor would make every value infinite: it is ignored.
        if (def_read_number(&scale) && std::isfinite(scale) && scale != 0.0) {
            a->scale = scale;
            a->flags |= GRAPH_AXIS_FIXED_SCALE;
        }
        return 1;
    }
    default:
        return 1; // unknown keywords of an axis block are skipped
    }
}

int read_axis_block(GraphAxis *a) {
    char word[DEF_WORD_MAX + 1];
    if (def_read_word(word) && !set_text(&a->title, word)) return 0;
    for (;;) {
        // The end of the range closes the block just as E does, unless the reader reported an
        // error.
        if (!def_next_line()) return form_status == FORM_STATUS_OK;
        int done = 0;
        if (!read_axis_line(a, &done)) return 0;
        if (done) return 1;
    }
}

// The lines after the first; returns 1 at E or at the end of the range.
int read_body(GraphObject *g) {
    char word[DEF_WORD_MAX + 1];
    for (;;) {
        if (!def_next_line()) return form_status == FORM_STATUS_OK;
        if (def_peek() == 0) continue; // an empty line
        if (!def_read_word(word)) return invalid();
        switch (first_upper(word)) {
        case '?':
            if (def_read_word(word) && !set_text(&g->help, word)) return 0;
            break;
        case 'D':
            // D must supply a word for every legend item; too few make the definition invalid.
            for (int i = 0; i < g->legend_allocated; i++) {
                if (!def_read_word(word)) return invalid();
                if (!set_text(&g->legend_texts[i], word)) return 0;
            }
            break;
        case 'E':
            return 1;
        case 'L': {
            if (!def_read_word(word)) return invalid();
            char c = first_upper(word);
            // T or Y asks for the default placement, V for type X and H for the rest. Any other
            // unlisted letter is stored as written, without changing its case.
            if (c == 'T' || c == 'Y')
                g->legend_position = g->type == 'X' ? 'V' : 'H';
            else if (c == 'F' || c == 'N')
                g->legend_position = 'N';
            else if (c == 'H' || c == 'V')
                g->legend_position = c;
            else
                g->legend_position = (unsigned char)word[0];
            break;
        }
        case 'P': {
            if (!def_read_word(word)) return invalid();
            if (!g->markers) {
                // The extra zeroed byte keeps the markers a terminated string.
                g->markers = (char *)mem_calloc((size_t)g->legend_allocated + 1, 1);
                if (!g->markers) return no_memory();
                for (int i = 0; i < g->legend_allocated; i++)
                    g->markers[i] = default_marker(g->type, i);
            }
            // A short word overrides only the first markers: "*+" on a type P graph with 4 points
            // gives "*+CD". Characters beyond the legend count are ignored.
            for (int i = 0; i < g->legend_allocated && word[i]; i++)
                g->markers[i] = word[i];
            break;
        }
        case 'S':
            if (!read_label(g)) return 0;
            break;
        case 'T':
            if (!def_read_word(word)) return invalid();
            if (!set_text(&g->title, word)) return 0;
            if (def_read_word(word) && !set_text(&g->subtitle, word)) return 0;
            break;
        case 'V':
            if (!read_values(g)) return 0;
            break;
        case 'X':
            if (!read_axis_block(&g->x)) return 0;
            break;
        case 'Y':
            if (!read_axis_block(&g->y)) return 0;
            break;
        default:
            return invalid();
        }
    }
}

} // namespace

// Lets callers get the same defaults for a graph without a P line, whose markers stay null.
char graph_default_marker(int type, int i) {
    return default_marker(type, i);
}

// The caller owns the result and releases it with graph_free. A null result always comes with a
// form_status other than OK.
GraphObject *graph_load(int index_id) {
    form_status = FORM_STATUS_OK;
    GraphObject *g = (GraphObject *)mem_calloc(1, sizeof(GraphObject));
    if (!g) {
        form_status = FORM_STATUS_MEMORY;
        return nullptr;
    }
    axis_defaults(&g->x);
    axis_defaults(&g->y);
    g->legend_position = 'T';
    // The chain stops at the first step that fails, while def_close runs in every case, even after
    // a failed def_open.
    int ok = def_open(index_id) && read_first_line(g) && read_body(g);
    def_close();
    if (!ok) {
        if (form_status == FORM_STATUS_OK) form_status = FORM_STATUS_INVALID;
        graph_free(g);
        return nullptr;
    }
    return g;
}
