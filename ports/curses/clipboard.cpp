// clipboard: the terminal's clipboard, through the OSC 52 control sequence.
//
// A terminal that supports it takes ESC ] 52 ; c ; <the text in base64> BEL
// and puts the text on the desktop's clipboard. Whether this terminal allows
// it is told this way:
// - inside tmux ($TMUX set): when tmux's option set-clipboard is "on", tmux
//   takes the sequence (as a paste buffer) and passes it on to its own
//   terminal; with "external" or "off" it drops what programs send. The
//   option is asked of tmux itself, as an argument vector without a shell;
// - inside GNU screen ($STY set): no, screen drops the sequence;
// - elsewhere: when the terminal's description declares the sequence (the
//   extended capability Ms, as xterm's and its kin's do).
#include "ports/curses/port.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The output of `tmux show-options -gv set-clipboard`, "" when tmux does not answer in time.
std::string tmux_set_clipboard(void) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return "";
    pid_t pid = fork();
    if (pid < 0) {
        close(out[0]), close(out[1]);
        return "";
    }
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) dup2(null, 0), dup2(null, 2);
        dup2(out[1], 1);
        char *argv[] = {(char *)"tmux", (char *)"show-options", (char *)"-gv",
                        (char *)"set-clipboard", nullptr};
        execvp(argv[0], argv);
        _exit(127);
    }
    close(out[1]);
    std::string answer;
    char buf[64];
    for (;;) {
        struct pollfd p = {out[0], POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) break; // tmux did not answer: no clipboard
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || answer.size() > 64) break;
        answer.append(buf, (size_t)n);
    }
    close(out[0]);
    int ws;
    if (waitpid(pid, &ws, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &ws, 0);
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' '))
        answer.pop_back();
    return answer;
}

std::string base64(const std::string &in) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v =
            (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += digits[v >> 18], out += digits[(v >> 12) & 63], out += digits[(v >> 6) & 63],
            out += digits[v & 63];
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += digits[v >> 18], out += digits[(v >> 12) & 63], out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += digits[v >> 18], out += digits[(v >> 12) & 63], out += digits[(v >> 6) & 63],
            out += '=';
    }
    return out;
}

} // namespace

int term_clipboard_allowed(void) {
    if (!term_active()) return 0;
    if (getenv("TMUX")) return tmux_set_clipboard() == "on";
    if (getenv("STY")) return 0;
    char name[] = "Ms";
    const char *ms = tigetstr(name);
    return ms != nullptr && ms != (const char *)-1;
}

int term_clipboard_put(const char *text) {
    if (!text || !term_clipboard_allowed()) return 0;
    // The program ends lines with "\r\n"; text on this system ends them with "\n".
    std::string plain;
    for (const char *p = text; *p; p++)
        if (!(p[0] == '\r' && p[1] == '\n')) plain += *p;
    std::string seq = "\033]52;c;" + base64(plain) + "\007";
    fflush(stdout);
    const char *p = seq.data();
    size_t n = seq.size();
    while (n > 0) {
        ssize_t k = write(STDOUT_FILENO, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return 0;
        p += k, n -= (size_t)k;
    }
    return 1;
}
