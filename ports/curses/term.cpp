// term: ncursesw start and restore, input decoding, painting of composed grids.
#include "ports/curses/term.h"

#include "ports/curses/keyseq.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <ctime>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <unistd.h>

namespace {

int started = 0;
int utf8 = 0;
int colours = 0;
int video = VIDEO_HIGH;
volatile sig_atomic_t hangup_flag = 0;

// The last left press, for double clicks.
int last_col = -1, last_row = -1;
double last_time = 0;

double now_seconds(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void on_hangup(int) {
    hangup_flag = 1;
}

// A crash still leaves a usable terminal behind: restore it, then die as the
// signal would have made the process die.
void on_fatal_signal(int sig) {
    term_stop();
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_signals(void) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_hangup;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocked read returns and sees the flag
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sa.sa_handler = on_fatal_signal;
    sa.sa_flags = SA_RESETHAND;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT})
        sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN); // a print command that ends early is an error, not a death
}

int pair_of(int fg, int bg) {
    int p = fg * 8 + bg;
    if (p == 0) p = 7 * 8; // black on black never shows; white on black instead
    return p;
}

} // namespace

int term_video_parse(const char *value) {
    if (!value) return VIDEO_HIGH;
    char up[64];
    size_t n = 0;
    for (; value[n] && n + 1 < sizeof up; n++)
        up[n] = (char)(value[n] >= 'a' && value[n] <= 'z' ? value[n] - 32 : value[n]);
    up[n] = 0;
    if (strstr(up, "MONO")) return VIDEO_MONO;
    if (strstr(up, "LOW")) return VIDEO_LOW;
    if (strstr(up, "MED")) return VIDEO_MED;
    return VIDEO_HIGH;
}

int term_start(void) {
    if (started) return 1;
    if (!isatty(0) || !isatty(1)) return 0;
    setlocale(LC_ALL, "");
    const char *cs = nl_langinfo(CODESET);
    utf8 = cs && (strcmp(cs, "UTF-8") == 0 || strcmp(cs, "utf8") == 0);
    video = term_video_parse(getenv("VIDEO"));
    if (!utf8 && video != VIDEO_MONO) video = VIDEO_LOW;
    // Alt+letter arrives as Escape and the letter; wait only briefly for it.
    set_escdelay(40);
    if (!initscr()) return 0;
    started = 1;
    atexit(term_stop);
    install_signals();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    // Pasted text comes marked, so that it is typed into the focused field.
    fputs("\033[?2004h", stdout);
    fflush(stdout);
    mouseinterval(0);
    colours = has_colors() && video != VIDEO_MONO;
    if (has_colors()) {
        start_color();
        use_default_colors();
        for (int fg = 0; fg < 8; fg++)
            for (int bg = 0; bg < 8; bg++) {
                int p = fg * 8 + bg;
                if (p > 0 && p < COLOR_PAIRS) init_pair((short)p, (short)fg, (short)bg);
            }
    }
    return 1;
}

void term_stop(void) {
    if (!started) return;
    started = 0;
    curs_set(1);
    endwin();
    fflush(stdout);
    // Also from the fatal-signal handler: write, not stdio.
    static const char off[] = "\033[?2004l";
    if (write(1, off, sizeof off - 1) < 0) {
    }
}

int term_active(void) {
    return started;
}
int term_cols(void) {
    return started ? COLS : 80;
}
int term_rows(void) {
    return started ? LINES : 25;
}
int term_colours(void) {
    return !started || colours;
}
int term_video(void) {
    return video;
}
int term_mono(void) {
    return video == VIDEO_MONO || !term_colours();
}
int term_can_dim(void) {
    return !started || (termattrs() & A_DIM) != 0;
}
void term_set_video(int mode) {
    video = mode;
    if (!utf8 && video != VIDEO_MONO) video = VIDEO_LOW;
    colours = started && has_colors() && video != VIDEO_MONO;
}
int term_hangup(void) {
    return hangup_flag != 0;
}

// A bracketed paste is coming in (between its marks).
static int pasting = 0;
// Set when something refused a pasted character: the rest of that paste is
// dropped, as a paste from the clipboard stops at what does not fit, and the
// terminal beeps once for it.
static int paste_refused = 0;

void term_beep(void) {
    if (pasting && paste_refused) return;
    if (pasting) paste_refused = 1;
    if (started) beep();
}

// ---- Input ------------------------------------------------------------------------

static Input make_key(int key, int shift = 0, int control = 0, int alt = 0) {
    Input in;
    memset(&in, 0, sizeof in);
    in.kind = IN_KEY;
    in.key = key, in.shift = shift, in.control = control, in.alt = alt;
    return in;
}

// Text pasted into the terminal (between the bracketed-paste marks) is typed,
// never taken as keys: a line break (CR, LF or the pair) comes as the pasted
// break TK_KEY_CHAR '\n', a tab as a blank, other control characters not at all.
static wint_t pasted_before = 0; // the paste's previous character

// A plain character (after Escape when alt is set).
static Input char_key(wint_t ch, int alt) {
    if (pasting) {
        if (paste_refused) return make_key(0);
        wint_t before = pasted_before;
        pasted_before = ch;
        if (ch == 10 && before == 13) return make_key(0); // the pair is one break
        if (ch == 13 || ch == 10) {
            Input in = make_key(TK_KEY_CHAR);
            in.ch = '\n';
            return in;
        }
        if (ch == 9) ch = ' ';
        if (ch < 32 || ch == 127) return make_key(0);
        alt = 0;
    }
    if (ch >= 0xA0 && iswprint(ch) && !alt) {
        Input in = make_key(TK_KEY_CHAR);
        in.ch = (uint32_t)ch;
        return in;
    }
    if (ch >= 32 && ch <= 126 && !alt) {
        Input in = make_key((int)ch);
        in.ch = (uint32_t)ch;
        return in;
    }
    if (ch == 13 || ch == 10) return make_key(TK_KEY_ENTER, 0, 0, alt);
    if (ch == 9) return make_key(TK_KEY_TAB, 0, 0, alt);
    if (ch == 8 || ch == 127) return make_key(TK_KEY_BACKSPACE, 0, 0, alt);
    if (ch == 27) return make_key(TK_KEY_ESCAPE, 0, 0, alt);
    if (ch >= 1 && ch <= 26) return make_key((int)ch, 0, 1, alt);
    if (ch < 32 || ch > 126) return make_key(0); // no code of its own (a named key's)
    if (alt && ch >= 'A' && ch <= 'Z') return make_key((int)ch + 32, 1, 0, 1);
    return make_key((int)ch, 0, 0, alt);
}

// Named keys ncurses reports by name only (modified Home, End, Delete).
static Input named_key(int code) {
    const char *name = keyname(code);
    if (!name) return make_key(0);
    struct {
        const char *name;
        int key, shift, control;
    } table[] = {
        {"kHOM5", TK_KEY_FIRST, 0, 1}, {"kEND5", TK_KEY_LAST, 0, 1},  {"kDC5", TK_KEY_CLEAR, 0, 1},
        {"kDC2", TK_KEY_CLEAR, 1, 0},  {"kUP5", TK_KEY_UP, 0, 1},     {"kDN5", TK_KEY_DOWN, 0, 1},
        {"kLFT5", TK_KEY_LEFT, 0, 1},  {"kRIT5", TK_KEY_RIGHT, 0, 1}, {"kUP", TK_KEY_UP, 0, 0},
        {"kDN", TK_KEY_DOWN, 0, 0},    {"kLFT3", TK_KEY_LEFT, 0, 0},  {"kRIT3", TK_KEY_RIGHT, 0, 0},
        {"kLFT6", TK_KEY_LEFT, 1, 1},  {"kRIT6", TK_KEY_RIGHT, 1, 1},
    };
    for (auto &t : table)
        if (strcmp(name, t.name) == 0) return make_key(t.key, t.shift, t.control);
    return make_key(0);
}

static Input function_key(int code) {
    switch (code) {
    case KEY_UP:
        return make_key(TK_KEY_UP);
    case KEY_DOWN:
        return make_key(TK_KEY_DOWN);
    case KEY_LEFT:
        return make_key(TK_KEY_LEFT);
    case KEY_RIGHT:
        return make_key(TK_KEY_RIGHT);
    case KEY_PPAGE:
        return make_key(TK_KEY_PAGE_UP);
    case KEY_NPAGE:
        return make_key(TK_KEY_PAGE_DOWN);
    case KEY_HOME:
        return make_key(TK_KEY_LINE_START);
    case KEY_END:
        return make_key(TK_KEY_LINE_END);
    // With TERM=xterm* under tmux, screen or PuTTY, Home and End send the vt220
    // keypad's Find and Select, which is what ncurses then reports.
    case KEY_FIND:
        return make_key(TK_KEY_LINE_START);
    case KEY_SELECT:
        return make_key(TK_KEY_LINE_END);
    case KEY_DC:
        return make_key(TK_KEY_DELETE);
    case KEY_SDC:
        return make_key(TK_KEY_CLEAR, 1);
    case KEY_IC:
        return make_key(TK_KEY_INSERT);
    case KEY_BTAB:
        return make_key(TK_KEY_BACK_TAB, 1);
    case KEY_BACKSPACE:
        return make_key(TK_KEY_BACKSPACE);
    case KEY_ENTER:
        return make_key(TK_KEY_ENTER);
    // Shift with the arrows (xterm's descriptions name them so; Shift+Up and
    // Shift+Down are its scroll keys).
    case KEY_SLEFT:
        return make_key(TK_KEY_LEFT, 1);
    case KEY_SRIGHT:
        return make_key(TK_KEY_RIGHT, 1);
    case KEY_SR:
        return make_key(TK_KEY_UP, 1);
    case KEY_SF:
        return make_key(TK_KEY_DOWN, 1);
    case KEY_SHOME:
        return make_key(TK_KEY_LINE_START, 1);
    case KEY_SEND:
        return make_key(TK_KEY_LINE_END, 1);
    }
    if (code >= KEY_F(1) && code <= KEY_F(12)) return make_key(TK_KEY_F(code - KEY_F(0)));
    if (code >= KEY_F(13) && code <= KEY_F(24))
        return make_key(TK_KEY_F(code - KEY_F(12)), 1); // Shift+F1..F12
    if (code >= KEY_F(25) && code <= KEY_F(36))
        return make_key(TK_KEY_F(code - KEY_F(24)), 0, 1); // Ctrl+F1..F12
    return named_key(code);
}

static Input mouse_input(void) {
    Input in = make_key(0);
    in.kind = IN_NONE;
    MEVENT ev;
    if (getmouse(&ev) != OK) return in;
    in.col = ev.x, in.row = ev.y;
    if (ev.bstate & BUTTON4_PRESSED) {
        in.kind = IN_MOUSE, in.button = 4;
    } else if (ev.bstate & BUTTON5_PRESSED) {
        in.kind = IN_MOUSE, in.button = 5;
    } else if (ev.bstate & BUTTON1_PRESSED) {
        in.kind = IN_MOUSE, in.button = 1;
        double t = now_seconds();
        in.double_click = ev.x == last_col && ev.y == last_row && t - last_time < 0.4;
        last_col = in.double_click ? -1 : ev.x;
        last_row = ev.y;
        last_time = t;
    }
    in.key = 0;
    return in;
}

static Input decode(int r, wint_t ch) {
    Input none = make_key(0);
    none.kind = IN_NONE;
    if (r == KEY_CODE_YES) {
        if (ch == KEY_RESIZE) {
            Input in = none;
            in.kind = IN_RESIZE;
            return in;
        }
        if (ch == KEY_MOUSE) return mouse_input();
        Input in = function_key((int)ch);
        return in.key ? in : none;
    }
    if (ch == 27) {
        // Escape alone, or Alt with the key that follows at once.
        timeout(30);
        wint_t next;
        int r2 = get_wch(&next);
        timeout(-1);
        if (r2 == OK && (next == '[' || next == 'O')) {
            // A key sequence the terminal description does not know: read it
            // to its final byte and decode it by its standard meaning, or skip
            // it rather than type its characters. The bracketed-paste marks
            // ESC [200~ and ESC [201~ open and close a paste.
            char params[16];
            int len = 0;
            wint_t b = 0;
            bool complete = false;
            timeout(30);
            for (int i = 0; i < 16; i++) {
                if (get_wch(&b) != OK) break;
                if (b >= 0x40 && b <= 0x7E) {
                    complete = true;
                    break;
                }
                if (len < (int)sizeof params) params[len++] = (char)b;
            }
            timeout(-1);
            if (!complete) return none;
            if (next == '[' && b == '~' && len == 3 && memcmp(params, "200", 3) == 0) {
                pasting = 1;
                pasted_before = 0;
                paste_refused = 0;
                return none;
            }
            if (next == '[' && b == '~' && len == 3 && memcmp(params, "201", 3) == 0) {
                pasting = 0;
                return none;
            }
            KeySeq k = keyseq_decode((char)next, params, len, (char)b);
            return k.key ? make_key(k.key, k.shift, k.control, k.alt) : none;
        }
        if (r2 == OK && next != 27) return char_key(next, 1);
        if (r2 == KEY_CODE_YES) {
            Input in = function_key((int)next);
            in.alt = 1;
            return in.key ? in : none;
        }
        return make_key(TK_KEY_ESCAPE);
    }
    Input in = char_key(ch, 0);
    return in.key ? in : none;
}

Input term_read(void) {
    Input none = make_key(0);
    none.kind = IN_NONE;
    int errors = 0;
    for (;;) {
        if (hangup_flag || !started) {
            Input in = none;
            in.kind = IN_HANGUP;
            return in;
        }
        wint_t ch;
        int r = get_wch(&ch);
        if (r == ERR) {
            // An interrupted read is retried; a terminal that keeps failing is gone.
            if (++errors > 100 || !isatty(0)) hangup_flag = 1;
            continue;
        }
        errors = 0;
        Input in = decode(r, ch);
        if (in.kind != IN_NONE) return in;
    }
}

Input term_poll(void) {
    Input none = make_key(0);
    none.kind = IN_NONE;
    if (!started) return none;
    nodelay(stdscr, TRUE);
    wint_t ch;
    int r = get_wch(&ch);
    nodelay(stdscr, FALSE);
    if (r == ERR) return none;
    return decode(r, ch);
}

// ---- Grids ----------------------------------------------------------------------

void Grid::init(int c, int r, Glyph f) {
    cols = c < 0 ? 0 : c, rows = r < 0 ? 0 : r;
    cells.assign((size_t)cols * rows, f);
}

Glyph *Grid::at(int col, int row) {
    if (col < 0 || row < 0 || col >= cols || row >= rows) return nullptr;
    return &cells[(size_t)row * cols + col];
}

void Grid::put(int col, int row, char32_t ch, int fg, int bg, int attr) {
    Glyph *g = at(col, row);
    if (g) *g = Glyph{ch, fg, bg, attr};
}

int Grid::text(int col, int row, const std::string &utf8_text, int fg, int bg, int attr,
               int max_col) {
    if (max_col < 0 || max_col > cols) max_col = cols;
    for (char32_t c : term_widen(utf8_text)) {
        if (col >= max_col) break;
        put(col++, row, c, fg, bg, attr);
    }
    return col;
}

void Grid::fill(int c0, int r0, int c1, int r1, int fg, int bg) {
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++)
            put(c, r, U' ', fg, bg);
}

void Grid::frame(int c0, int r0, int c1, int r1, int fg, int bg, int dbl) {
    char32_t h = dbl ? U'═' : U'─', v = dbl ? U'║' : U'│';
    for (int c = c0 + 1; c < c1; c++)
        put(c, r0, h, fg, bg), put(c, r1, h, fg, bg);
    for (int r = r0 + 1; r < r1; r++)
        put(c0, r, v, fg, bg), put(c1, r, v, fg, bg);
    put(c0, r0, dbl ? U'╔' : U'┌', fg, bg);
    put(c1, r0, dbl ? U'╗' : U'┐', fg, bg);
    put(c0, r1, dbl ? U'╚' : U'└', fg, bg);
    put(c1, r1, dbl ? U'╝' : U'┘', fg, bg);
}

int term_colour(TkColour c) {
    int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
    if (max < 64) return COL_BLACK;
    // Grey and lighter: a channel counts when it is near the brightest one.
    int bits = 0;
    int cut = max * 3 / 4;
    if (r >= cut) bits |= 1;
    if (g >= cut) bits |= 2;
    if (b >= cut) bits |= 4;
    return bits; // curses colours: red 1, green 2, yellow 3, blue 4, magenta 5, cyan 6, white 7
}

std::u32string term_widen(const std::string &s) {
    std::u32string out;
    const unsigned char *p = (const unsigned char *)s.data(), *end = p + s.size();
    while (p < end) {
        unsigned char b = *p++;
        char32_t v;
        if (b < 0x80) {
            v = b;
        } else {
            int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
            if (extra < 0) {
                out += U'\uFFFD';
                continue;
            }
            v = b & (0x3F >> extra);
            int ok = 1;
            for (int i = 0; i < extra; i++) {
                if (p >= end || (*p & 0xC0) != 0x80) {
                    ok = 0;
                    break;
                }
                v = (v << 6) | (*p++ & 0x3F);
            }
            if (!ok) v = 0xFFFD;
        }
        if (v < 32 || v == 127) v = ' ';
        out += v;
    }
    return out;
}

std::u32string term_ellipsis(void) {
    return utf8 || !started ? U"…" : U"...";
}

char32_t term_showable(char32_t c) {
    if (c == 0) return ' ';
    if (utf8) {
        // Every screen cell holds one character one column wide. A character the
        // terminal draws two columns wide (Chinese, Japanese, most emoji), none
        // wide (a combining accent) or as ^X (a control) would push or pull the
        // rest of its row out of place, so it shows as one replacement mark;
        // the text itself keeps the character.
        if (wcwidth((wchar_t)c) == 1) return c;
        return wcwidth(L'\uFFFD') == 1 ? U'\uFFFD' : U'?';
    }
    if (c < 32 || c == 127) return '?';
    if (c < 128) return c;
    switch (c) {
    case U'─':
    case U'═':
        return '-';
    case U'│':
    case U'║':
        return '|';
    case U'┌':
    case U'┐':
    case U'└':
    case U'┘':
    case U'╔':
    case U'╗':
    case U'╚':
    case U'╝':
    case U'┼':
        return '+';
    case U'▲':
    case U'↑':
        return '^';
    case U'▼':
    case U'↓':
        return 'v';
    case U'←':
        return '<';
    case U'→':
        return '>';
    case U'█':
    case U'■':
        return '#';
    case U'░':
        return ':';
    case U'╱':
        return '/';
    case U'╲':
        return '\\';
    case U'╳':
        return 'X';
    }
    return '?';
}

void term_paint(const Grid &g, int cursor_col, int cursor_row) {
    if (!started) return;
    int rows = g.rows < LINES ? g.rows : LINES, cols = g.cols < COLS ? g.cols : COLS;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            // The bottom-right cell is written last with insertion so the
            // terminal does not scroll.
            const Glyph &gl = g.cells[(size_t)r * g.cols + c];
            attr_t a = 0;
            if (gl.attr & GLYPH_DIM) a |= A_DIM;
            if (gl.attr & GLYPH_BOLD) a |= A_BOLD;
            if (gl.attr & GLYPH_UNDERLINE) a |= A_UNDERLINE;
            if (gl.attr & GLYPH_REVERSE) a |= A_REVERSE;
            short pair = 0;
            if (colours) {
                int p = pair_of(gl.fg & 7, gl.bg & 7);
                if (p < COLOR_PAIRS) pair = (short)p;
            }
            wchar_t wc[2] = {(wchar_t)term_showable(gl.ch), 0};
            cchar_t cc;
            setcchar(&cc, wc, a, pair, nullptr);
            if (r == LINES - 1 && c == COLS - 1) {
                mvins_wch(r, c, &cc);
            } else {
                mvadd_wch(r, c, &cc);
            }
        }
    }
    if (cursor_col >= 0 && cursor_row >= 0 && cursor_col < COLS && cursor_row < LINES) {
        curs_set(1);
        move(cursor_row, cursor_col);
    } else {
        curs_set(0);
        move(LINES - 1, COLS - 1);
    }
    refresh();
}
