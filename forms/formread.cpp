// formread: the definition line reader and the line tokenizer.
#include "forms/formread.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/resources.h"
#include "support/strlist.h"

// Turns lines of a string table into typed token lists and hands them out one line at a time.
// def_open parses an index entry and copies the lines of its range into a string list;
// def_next_line then runs def_tokenize on the next of them, and the typed readers consume its
// tokens from the front. The position lives in one file-wide Reader, so the calls follow the order
// open, next line, reads, close. Opening and line errors land in form_status, while a typed reader
// that meets the wrong kind just returns 0.
int form_status = 0;

// ---- Tokenizer -------------------------------------------------------------------

namespace {

// Nested lists share one Scan: when an inner scan_tokens returns, p stands just past its ')' and
// the outer level goes on from there. p never moves past end.
struct Scan {
    const char *p;   // next character
    const char *end; // end of the part of the line that is read
};

// The bound is tested before the character is read, so callers may pass p + 1 even when p is the
// last character.
bool is_digit(const char *p, const char *end) {
    return p < end && *p >= '0' && *p <= '9';
}

// Reads a number starting at s->p (the caller checked it is one).
int scan_number(Scan *s, XList *list) {
    const char *start = s->p;
    if (*s->p == '-' || *s->p == '+') s->p++;
    bool point = false;
    while (s->p < s->end) {
        if (*s->p >= '0' && *s->p <= '9') {
            s->p++;
        } else if (*s->p == '.' && !point) {
            // A second point ends the number, so "1.2.3" becomes the two tokens 1.2 and 0.3.
            point = true;
            s->p++;
        } else {
            break;
        }
    }
    // The copy fits because def_tokenize puts end at most DEF_LINE_MAX characters into the line.
    char buf[DEF_LINE_MAX + 1];
    size_t n = (size_t)(s->p - start);
    memcpy(buf, start, n);
    buf[n] = '\0';
    if (point) return xl_add_double(list, nullptr, strtod(buf, nullptr));
    // A whole number: saturate to 32 bits instead of overflowing.
    const char *q = buf;
    bool negative = false;
    if (*q == '-' || *q == '+') negative = *q++ == '-';
    long long value = 0;
    for (; *q; q++) {
        value = value * 10 + (*q - '0');
        // Clamping after each digit keeps the next multiplication by ten inside long long, however
        // many digits follow. The limit is one above the largest int32, so that -2147483648
        // survives; a positive value loses that one below.
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    // -32768 and 32767 would fit an int16 but are stored as XL_INT32, so def_read_int refuses them
    // and def_read_number takes them.
    if (value >= -32767 && value <= 32766) return xl_add_int16(list, nullptr, (int16_t)value);
    return xl_add_int32(list, nullptr, (int32_t)value);
}

// Reads a word starting at s->p.
int scan_word(Scan *s, XList *list) {
    char buf[DEF_WORD_MAX + 1];
    int n = 0;
    // A quote counts only as the first character. Without a closing quote the text runs to the end
    // of the line, and '' gives an empty text token.
    bool quoted = *s->p == '\'';
    if (quoted) s->p++;
    while (s->p < s->end) {
        char c = *s->p;
        if (quoted && c == '\'') {
            s->p++;
            break;
        }
        // An opening parenthesis does not end a word: "a(b" is one token.
        if (!quoted && (c == ' ' || c == ')')) break;
        s->p++;
        // '@' makes the next character literal unless it is one of the four letters below, so @'
        // puts a quote into a quoted text and @@ gives a single '@'.
        if (c == '@') {
            if (s->p >= s->end) break; // an '@' at the very end ends the word
            c = *s->p++;
            switch (c) {
            case 'a':
                c = 7;
                break;
            case 'n':
                c = 10;
                break;
            case 'r':
                c = 13;
                break;
            case 't':
                c = 9;
                break;
            default:
                break;
            }
        }
        // Surplus characters are consumed but dropped, so an overlong word does not spill into a
        // second token.
        if (n < DEF_WORD_MAX) buf[n++] = c;
    }
    buf[n] = '\0';
    return xl_add_text(list, nullptr, buf);
}

// Reads tokens into list until the end of the line or, inside a list, a ')'.
// Returns FORM_STATUS_OK or the failure.
int scan_tokens(Scan *s, XList *list, int depth) {
    for (;;) {
        while (s->p < s->end && *s->p == ' ')
            s->p++;
        // This also ends a list that was not closed: "(1 2" gives the same tokens as "(1 2)".
        if (s->p >= s->end) return FORM_STATUS_OK;
        char c = *s->p;
        if (c == ')') {
            if (depth == 0) return FORM_STATUS_INVALID;
            s->p++;
            return FORM_STATUS_OK;
        }
        if (c == '(') {
            s->p++;
            XList *sub = xl_new();
            if (!sub) return FORM_STATUS_MEMORY;
            int status = scan_tokens(s, sub, depth + 1);
            if (status != FORM_STATUS_OK) {
                xl_free(sub);
                return status;
            }
            // sub belongs to this call until xl_add_list accepts it, which is why both failure
            // paths free it.
            if (!xl_add_list(list, nullptr, sub)) {
                xl_free(sub);
                return FORM_STATUS_MEMORY;
            }
            continue;
        }
        int ok;
        // A sign or point starts a number only with a digit right behind it; "-" and "-.5" are
        // read as words.
        if (is_digit(s->p, s->end) ||
            ((c == '-' || c == '+' || c == '.') && is_digit(s->p + 1, s->end)))
            ok = scan_number(s, list);
        else
            ok = scan_word(s, list);
        if (!ok) return FORM_STATUS_MEMORY;
    }
}

} // namespace

XList *def_tokenize(const char *line, int *status) {
    int dummy;
    if (!status) status = &dummy;
    // A null line is read as an empty one and gives an empty list, not a failure.
    if (!line) line = "";
    Scan s;
    s.p = line;
    s.end = line + strnlen(line, DEF_LINE_MAX);
    XList *list = xl_new();
    if (!list) {
        *status = FORM_STATUS_MEMORY;
        return nullptr;
    }
    *status = scan_tokens(&s, list, 0);
    if (*status != FORM_STATUS_OK) {
        xl_free(list);
        return nullptr;
    }
    return list;
}

// ---- Reader ----------------------------------------------------------------------

namespace {

DefSource def_source = nullptr;

struct Reader {
    StrList *lines; // the range, in order
    int next_line;  // index of the next line to tokenize
    XList *tokens;  // tokens of the current line
    XItem *token;   // next token to read, nullptr at the end of the line
};

Reader reader = {nullptr, 0, nullptr, nullptr};

const char *fetch(int id) {
    return def_source ? def_source(id) : res_string(id);
}

} // namespace

void def_set_source(DefSource source) {
    def_source = source;
}

void def_close(void) {
    sl_free(reader.lines);
    xl_free(reader.tokens);
    reader.lines = nullptr;
    reader.tokens = nullptr;
    reader.token = nullptr;
    reader.next_line = 0;
}

// The lines are collected in a local list and installed at the end, so a failure at any step
// leaves the reader closed.
int def_open(int index_id) {
    def_close();
    const char *entry = fetch(index_id);
    if (!entry) {
        form_status = FORM_STATUS_INVALID;
        return 0;
    }
    char buf[DEF_INDEX_MAX + 1];
    snprintf(buf, sizeof buf, "%s", entry);
    int first, last;
    if (sscanf(buf, "%d %d", &first, &last) != 2) {
        form_status = FORM_STATUS_INVALID;
        return 0;
    }
    StrList *lines = sl_create();
    if (!lines) {
        form_status = FORM_STATUS_MEMORY;
        return 0;
    }
    // The counter is wider than int so that the loop still ends when last is the largest int. A
    // range with first above last opens as a definition without lines.
    for (long long id = first; id <= last; id++) {
        const char *text = fetch((int)id);
        char line[DEF_LINE_MAX + 1];
        if (!text) {
            sl_free(lines);
            form_status = FORM_STATUS_MEMORY; // a line that cannot be loaded
            return 0;
        }
        snprintf(line, sizeof line, "%s", text);
        if (!sl_append(lines, line, (intptr_t)id)) {
            sl_free(lines);
            form_status = FORM_STATUS_MEMORY;
            return 0;
        }
    }
    reader.lines = lines;
    form_status = FORM_STATUS_OK;
    return 1;
}

int def_next_line(void) {
    xl_free(reader.tokens);
    reader.tokens = nullptr;
    reader.token = nullptr;
    StrEntry *e = sl_at(reader.lines, reader.next_line);
    if (!e) return 0;
    // The index moves on before tokenizing, so after a bad line the next call continues with the
    // line behind it.
    reader.next_line++;
    int status;
    reader.tokens = def_tokenize(sl_text(e), &status);
    if (!reader.tokens) {
        form_status = status;
        return 0;
    }
    reader.token = xl_first(reader.tokens);
    return 1;
}

int def_peek(void) {
    return reader.token ? reader.token->type : 0;
}

static void advance(void) {
    reader.token = xl_next(reader.tokens, reader.token);
}

int def_read_word(char *out) {
    if (def_peek() != XL_TEXT) return 0;
    snprintf(out, DEF_WORD_MAX + 1, "%s", xl_text(reader.tokens, reader.token));
    advance();
    return 1;
}

int def_read_int(int16_t *out) {
    if (def_peek() != XL_INT16) return 0;
    *out = xl_int16(reader.tokens, reader.token);
    advance();
    return 1;
}

int def_read_number(double *out) {
    switch (def_peek()) {
    case XL_INT16:
        *out = xl_int16(reader.tokens, reader.token);
        break;
    case XL_INT32:
        *out = xl_int32(reader.tokens, reader.token);
        break;
    case XL_DOUBLE:
        *out = xl_double(reader.tokens, reader.token);
        break;
    default:
        return 0;
    }
    advance();
    return 1;
}

int def_read_bool(int *out) {
    // A word that does not start with T or t is accepted as false, and so is an empty text, whose
    // first character is the terminator.
    if (def_peek() != XL_TEXT) return 0;
    *out = toupper((unsigned char)xl_text(reader.tokens, reader.token)[0]) == 'T';
    advance();
    return 1;
}

int def_read_list(const XList **out) {
    if (def_peek() != XL_LIST) return 0;
    *out = xl_list(reader.tokens, reader.token);
    advance();
    return 1;
}
