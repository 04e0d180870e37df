// print: where the character-mode port's printed pages go.
//
// The cell layer lays out each page as text lines; this file sends them to
// the destination of the printer setup: a new text file in a folder (its name
// is said afterwards), or the standard input of a print command such as lp.
// The command is run as an argument vector with execvp, never through a
// shell, and only the one this user typed in the printer setup: it is kept in
// the user's own configuration (print-command in $XDG_CONFIG_HOME/pvn, mode
// 0600), not in PVN.ini, which comes with a data folder from anywhere; a
// command found in a PVN.ini is ignored and the job goes to a file. Pages are
// separated by form feeds. While a job runs a box says "Printing NAME...";
// Esc between pages, or while the command runs, cancels it.
#include "ports/curses/port.h"

#include "support/memory.h"
#include "support/profile.h"
#include "support/resources.h"
#include "support/textfill.h"
#include "support/userdirs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Job {
    int active = 0;
    PrintDest dest;
    std::string path; // the file written (file destinations)
    std::string text; // everything printed so far
    int pages = 0;
    std::string name;
    std::string note; // said with the file's name: why the job went to a file
    Overlay box;
};
Job J;

void write_all(int fd, const char *p, size_t n, int *status) {
    while (n > 0) {
        ssize_t k = write(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            *status = errno == ENOSPC || errno == EDQUOT ? TK_PRINT_NO_DISK : TK_PRINT_ERROR;
            return;
        }
        p += k, n -= (size_t)k;
    }
}

// Creates a new file "stem.txt", or "stem-2.txt", ... in the folder; never
// replaces a file that is there. Returns the descriptor or -1.
int create_new_file(const std::string &folder, const std::string &stem, std::string *path) {
    for (int n = 1; n < 1000; n++) {
        std::string p = folder + "/" + stem + (n > 1 ? "-" + std::to_string(n) : "") + ".txt";
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            *path = p;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

int to_file(const std::string &text, std::string *written) {
    std::string folder = J.dest.where;
    char start[4096];
    if (folder.empty()) folder = tk_startup_dir(start, sizeof start) ? start : ".";
    std::string path;
    int fd = create_new_file(folder, print_file_stem(J.name.c_str()), &path);
    if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? TK_PRINT_NO_DISK : TK_PRINT_ERROR;
    int status = TK_PRINT_OK;
    write_all(fd, text.data(), text.size(), &status);
    if (status == TK_PRINT_OK && fsync(fd) != 0 && errno != EINVAL) status = TK_PRINT_ERROR;
    if (close(fd) != 0 && status == TK_PRINT_OK) status = TK_PRINT_ERROR;
    if (status != TK_PRINT_OK) unlink(path.c_str());
    *written = path;
    return status;
}

// Runs the print command with the text on its standard input; its own output
// goes nowhere so that it cannot disturb the screen. The screen stays alive
// meanwhile: the text is fed as the command takes it, and Esc ends the
// command (its whole process group). why receives the reason of a failure.
int to_command(const std::string &text, std::string *why) {
    std::vector<std::string> words;
    if (!print_split_command(J.dest.where, words)) return TK_PRINT_ERROR;
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int in[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return TK_PRINT_ERROR;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(in[0]), close(in[1]);
        return TK_PRINT_ERROR;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(in[0]), close(in[1]), close(err[0]), close(err[1]);
        return TK_PRINT_ERROR;
    }
    if (pid == 0) {
        setpgid(0, 0);
        dup2(in[0], 0);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        int e = errno;
        ssize_t ignored = write(err[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    setpgid(pid, pid);
    close(in[0]), close(err[1]);
    fcntl(in[1], F_SETFL, fcntl(in[1], F_GETFL) | O_NONBLOCK);
    // A command that ends before reading everything must be a printing error,
    // not the end of the program: SIGPIPE is ignored while writing to it.
    struct sigaction ignore = {}, saved = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved);
    int status = TK_PRINT_OK, feed = in[1], ws = 0;
    size_t sent = 0;
    for (;;) {
        while (feed >= 0 && sent < text.size()) {
            ssize_t k = write(feed, text.data() + sent, text.size() - sent);
            if (k > 0) {
                sent += (size_t)k;
            } else if (k < 0 && errno == EINTR) {
                continue;
            } else {
                if (k < 0 && errno != EAGAIN) { // the command stopped reading
                    close(feed), feed = -1;
                    if (status == TK_PRINT_OK) status = TK_PRINT_ERROR;
                }
                break;
            }
        }
        if (feed >= 0 && sent == text.size()) close(feed), feed = -1;
        pid_t done = waitpid(pid, &ws, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        for (Input key = term_poll(); key.kind != IN_NONE; key = term_poll()) {
            if (key.kind == IN_RESIZE) screen_resized();
            if (key.kind == IN_KEY && key.key == TK_KEY_ESCAPE) status = TK_PRINT_CANCELLED;
            if (key.kind == IN_HANGUP) status = TK_PRINT_CANCELLED;
        }
        if (status == TK_PRINT_CANCELLED || term_hangup()) {
            status = TK_PRINT_CANCELLED;
            kill(-pid, SIGTERM);
            for (int i = 0; i < 50 && waitpid(pid, &ws, WNOHANG) == 0; i++)
                usleep(20000);
            if (waitpid(pid, &ws, WNOHANG) == 0) {
                kill(-pid, SIGKILL);
                while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
                }
            }
            break;
        }
        struct pollfd p = {feed, POLLOUT, 0};
        poll(&p, feed >= 0 ? 1 : 0, 30);
    }
    if (feed >= 0) close(feed);
    sigaction(SIGPIPE, &saved, nullptr);
    int exec_errno = 0;
    bool exec_failed = read(err[0], &exec_errno, sizeof exec_errno) == (ssize_t)sizeof exec_errno;
    close(err[0]);
    if (status == TK_PRINT_CANCELLED) return status;
    char reason[300];
    const std::string program = words.empty() ? "" : words[0].substr(0, 200);
    if (exec_failed) {
        if (exec_errno == ENOENT)
            snprintf(reason, sizeof reason, "'%s' was not found", program.c_str());
        else
            snprintf(reason, sizeof reason, "'%s' could not be run (%s)", program.c_str(),
                     strerror(exec_errno));
        *why = reason;
        return TK_PRINT_ERROR;
    }
    if (WIFEXITED(ws) && WEXITSTATUS(ws) != 0) {
        snprintf(reason, sizeof reason, "the command ended with status %d", WEXITSTATUS(ws));
        *why = reason;
        return TK_PRINT_ERROR;
    }
    if (WIFSIGNALED(ws)) {
        snprintf(reason, sizeof reason, "the command was ended by signal %d", WTERMSIG(ws));
        *why = reason;
        return TK_PRINT_ERROR;
    }
    if (status != TK_PRINT_OK) *why = "the command stopped reading before the end of the job";
    return status;
}

int page_has_dots(const std::vector<std::string> &lines) {
    for (const std::string &l : lines)
        for (size_t i = 0; i + 2 < l.size(); i++)
            if ((unsigned char)l[i] == 0xE2 && ((unsigned char)l[i + 1] & 0xFC) == 0xA0) return 1;
    return 0;
}

// Braille cells (U+2800..U+28FF) as the ASCII marks of the plain display.
std::string dots_to_ascii(const std::string &l) {
    std::string out;
    for (size_t i = 0; i < l.size(); i++) {
        unsigned char a = (unsigned char)l[i];
        if (a == 0xE2 && i + 2 < l.size() && ((unsigned char)l[i + 1] & 0xFC) == 0xA0) {
            unsigned bits =
                (((unsigned char)l[i + 1] & 0x03) << 6) | ((unsigned char)l[i + 2] & 0x3F);
            out += (char)graph_dot_glyph((unsigned char)bits, VIDEO_LOW);
            i += 2;
        } else {
            out += (char)a;
        }
    }
    return out;
}

// The printer setup stored in the settings file, over the default block.
void load_stored_setup(void *setup, int size) {
    if (!profile_open(TK_PROGRAM_NAME)) return;
    int length = 0;
    if (profile_get_size("printer", &length) && length == size) {
        std::vector<char> buf((size_t)size);
        if (profile_get("printer", buf.data(), size)) {
            memcpy(setup, buf.data(), (size_t)size);
            tk_print_setup_check(setup, size);
        }
    }
    profile_close();
}

} // namespace

std::string print_command_file(void) {
    std::string dir = user_dir(USER_CONFIG);
    return dir.empty() ? "" : dir + "/print-command";
}

int print_user_command(std::string *command) {
    std::string path = print_command_file(), text;
    if (path.empty() || !user_file_read(path, &text, 1024)) return 0;
    std::vector<std::string> words;
    for (char ch : text)
        if ((unsigned char)ch < 32 || ch == 127) return 0;
    if (!print_split_command(text, words)) return 0;
    *command = text;
    return 1;
}

int print_user_command_set(const std::string &command) {
    std::string path = print_command_file();
    return !path.empty() && user_file_write(path, command);
}

PrintDest print_dest_parse(const char *destination) {
    PrintDest d{DEST_FILE, 0, ""};
    if (!destination) return d;
    if (strncmp(destination, "file:", 5) == 0) {
        d.where = destination + 5;
    } else if (strncmp(destination, "command+graphics:", 17) == 0) {
        d.kind = DEST_COMMAND, d.graphics = 1, d.where = destination + 17;
    } else if (strncmp(destination, "command:", 8) == 0) {
        d.kind = DEST_COMMAND, d.where = destination + 8;
    }
    return d;
}

std::string print_dest_format(const PrintDest &d) {
    if (d.kind == DEST_COMMAND) return (d.graphics ? "command+graphics:" : "command:") + d.where;
    return "file:" + d.where;
}

int print_split_command(const std::string &line, std::vector<std::string> &argv) {
    argv.clear();
    std::string word;
    int in_word = 0;
    char quote = 0;
    for (char ch : line) {
        if (quote) {
            if (ch == quote)
                quote = 0;
            else
                word += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch, in_word = 1;
        } else if (ch == ' ' || ch == '\t') {
            if (in_word) argv.push_back(word), word.clear(), in_word = 0;
        } else {
            word += ch, in_word = 1;
        }
    }
    if (quote) return 0;
    if (in_word) argv.push_back(word);
    return !argv.empty() && !argv[0].empty();
}

std::string print_file_stem(const char *job) {
    std::string out;
    for (const char *p = job ? job : ""; *p && out.size() < 60; p++) {
        char c = *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_')
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out.empty() ? "print" : out;
}

void print_job_begin(const void *setup, int size) {
    CellPrintSetup s;
    memset(&s, 0, sizeof s);
    if (setup && size == (int)sizeof s) {
        memcpy(&s, setup, sizeof s);
        tk_print_setup_check(&s, size);
    }
    J.dest = print_dest_parse(s.destination);
    J.note.clear();
    if (J.dest.kind == DEST_COMMAND) {
        // The command is the one this user chose, kept in their own
        // configuration; one written into the settings file is never run.
        std::string command;
        if (!J.dest.where.empty() || !print_user_command(&command)) {
            static int told = 0;
            if (!told)
                J.note = J.dest.where.empty()
                             ? "No print command has been chosen in Printer Setup, so the job "
                               "goes to a file.\n"
                             : "The print command stored in PVN.ini is not run (only one chosen "
                               "in Printer Setup is), so the job goes to a file.\n";
            told = 1;
            J.dest = PrintDest{DEST_FILE, 0, ""};
        } else {
            J.dest.where = command;
        }
    }
}

int print_hook_start(const char *job) {
    J.active = 1;
    J.text.clear();
    J.pages = 0;
    J.path.clear();
    J.name = job ? job : "";
    char shown[128];
    snprintf(shown, sizeof shown, "%.60s", J.name.c_str());
    std::string title = shown;
    J.box.draw = [title](Grid &g, int *, int *) {
        char text[200];
        const char *tmpl = res_string(TK_TEXT_PRINTING);
        text_fill(text, sizeof text, tmpl ? tmpl : "Printing %s...", title.c_str());
        std::string line = std::string(text) + "  " + res_string_required(TK_TEXT_PRESS_ESC);
        int w = (int)term_widen(line).size() + 4;
        int left = std::max((g.cols - w) / 2, 0), top = std::max(g.rows / 2 - 2, 0);
        g.fill(left, top, left + w - 1, top + 2, COL_BLACK, COL_WHITE);
        g.frame(left, top, left + w - 1, top + 2, COL_BLACK, COL_WHITE, 1);
        g.text(left + 2, top + 1, line, COL_BLACK, COL_WHITE);
    };
    overlay_push(&J.box);
    screen_refresh();
    return TK_PRINT_OK;
}

int print_hook_page(const char *job, const std::vector<std::string> &lines) {
    if (!J.active) return TK_PRINT_ERROR;
    for (Input in = term_poll(); in.kind != IN_NONE; in = term_poll())
        if (in.kind == IN_KEY && in.key == TK_KEY_ESCAPE) return TK_PRINT_CANCELLED;
    // A command that cannot print braille gets the plain marks instead.
    int plain = J.dest.kind == DEST_COMMAND && !J.dest.graphics && page_has_dots(lines);
    if (J.pages > 0) J.text += '\f';
    for (const std::string &l : lines)
        J.text += (plain ? dots_to_ascii(l) : l) + "\n";
    J.pages++;
    return TK_PRINT_OK;
}

int print_job_finish(int ok) {
    if (!J.active) return ok;
    J.active = 0;
    int status = TK_PRINT_OK;
    std::string written, why;
    if (ok && J.pages > 0)
        status = J.dest.kind == DEST_COMMAND ? to_command(J.text, &why) : to_file(J.text, &written);
    overlay_pop(&J.box);
    J.text.clear();
    if (status != TK_PRINT_OK) {
        if (!why.empty()) {
            tk_error_box("Printing error: %s.", why.c_str());
        } else if (const char *text = tk_print_status_text(status)) {
            tk_error_box("%s", text);
        }
        return 0;
    }
    // Where the output went.
    if (ok && !written.empty()) tk_note_box("%sPrinted to %s", J.note.c_str(), written.c_str());
    return ok;
}

void print_graph_screen(TkWindow *w) {
    int has_dots = 0;
    std::vector<std::string> lines = graph_screen_lines(w, &has_dots);
    int size = 0;
    void *setup = tk_print_setup_default(&size);
    if (!setup) return;
    load_stored_setup(setup, size);
    print_job_begin(setup, size);
    // The screen image is a bit image: a command that cannot print graphics refuses it.
    if (has_dots && J.dest.kind == DEST_COMMAND && !J.dest.graphics) {
        mem_free(setup);
        tk_error_box("%s", res_string_required(TK_TEXT_NO_GRAPHICS));
        return;
    }
    char title[256];
    tk_window_title(w, title, sizeof title);
    TkPrintJob *job = tk_print_start(setup, size, title);
    mem_free(setup);
    if (!job) return;
    // The screen image goes out as one page of its own lines.
    int status = print_hook_page(title, lines);
    cell_print_end(job); // the job drew no page of its own
    if (print_job_finish(status == TK_PRINT_OK) == 0 && status != TK_PRINT_OK) {
        const char *text = tk_print_status_text(status);
        if (text) tk_error_box("%s", text);
    }
}
