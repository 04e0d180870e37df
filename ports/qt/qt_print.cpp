// qt_print: the printer setup, print jobs and the clipboard.
//
// Implements: printing (default setup, setup check, setup dialog, jobs with a
// cancel box, page size, pages, bands), clipboard (text, picture).
//
// The setup is a fixed 512-byte block the program keeps in its settings
// file: a system printer by name, or a PDF file. A PDF setup without a file
// name writes "<job name>.pdf" in the current directory, so printing works on
// a machine without printers. A PDF job always makes a new file: when the
// name is taken (by an earlier job, a document, a link) it writes
// "<name>-2.pdf" and so on beside it, and it says afterwards where the output
// went. Qt writes the PDF into a private temporary file first; only at the
// end are its bytes copied into the new file, so nothing ever opens an
// existing file or follows a link, and a failed or cancelled job removes only
// the file it made. A loaded block is untrusted: check corrects its texts and
// numbers and falls back to the default for anything unknown. Each page is
// one band covering the whole page.
#include "ports/qt/qt_port.h"
#include "support/memory.h"
#include "support/resources.h"
#include "support/textfill.h"

#include "support/utf8.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QtState &S = qt_state();

enum { SETUP_PRINTER = 1, SETUP_PDF = 2 };
enum { SETUP_VERSION = 1 };

struct QtPrintSetup {
    char magic[4];       // "PVNQ"
    uint16_t version;    // SETUP_VERSION
    uint8_t destination; // SETUP_PRINTER or SETUP_PDF
    uint8_t orientation; // 0 portrait, 1 landscape
    int32_t page_size;   // a QPageSize::PageSizeId
    int16_t copies;      // 1..99
    int16_t reserved0;
    char printer[128]; // the system printer's name
    char file[256];    // the PDF file; empty: named after the job
    char reserved[112];
};
static_assert(sizeof(QtPrintSetup) == 512, "the stored printer setup keeps its size");

int print_jobs_running;

void fill_default(QtPrintSetup *s) {
    memset(s, 0, sizeof *s);
    memcpy(s->magic, "PVNQ", 4);
    s->version = SETUP_VERSION;
    s->copies = 1;
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull() && !info.printerName().isEmpty()) {
        s->destination = SETUP_PRINTER;
        QByteArray n = info.printerName().toUtf8();
        snprintf(s->printer, sizeof s->printer, "%s", n.constData());
        s->page_size = info.defaultPageSize().id();
    } else {
        s->destination = SETUP_PDF;
        s->page_size = QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
                           ? QPageSize::Letter
                           : QPageSize::A4;
    }
    if (s->page_size <= QPageSize::Custom - 1 && s->page_size >= 0) return;
    s->page_size = QPageSize::A4;
}

// Corrects a block in place; 1 when something changed.
int correct(QtPrintSetup *s) {
    QtPrintSetup before;
    memcpy(&before, s, sizeof before);
    if (memcmp(s->magic, "PVNQ", 4) != 0 || s->version != SETUP_VERSION ||
        (s->destination != SETUP_PRINTER && s->destination != SETUP_PDF)) {
        fill_default(s);
        return 1;
    }
    s->printer[sizeof s->printer - 1] = 0;
    s->file[sizeof s->file - 1] = 0;
    // Texts end at their first NUL; what follows is cleared so blocks compare.
    size_t pn = strlen(s->printer), fn = strlen(s->file);
    memset(s->printer + pn, 0, sizeof s->printer - pn);
    memset(s->file + fn, 0, sizeof s->file - fn);
    for (size_t i = 0; i < fn; i++)
        if ((unsigned char)s->file[i] < 32) s->file[i] = '_';
    // The file is a PDF: a stored name cannot make a job write some other
    // kind of file (a start-up script, a desktop entry) that is not there yet.
    if (fn > 0 && (fn < 4 || strcasecmp(s->file + fn - 4, ".pdf") != 0)) {
        if (fn + 4 < sizeof s->file)
            memcpy(s->file + fn, ".pdf", 4);
        else
            memset(s->file, 0, sizeof s->file);
    }
    if (s->orientation > 1) s->orientation = 0;
    if (s->page_size < 0 || s->page_size >= QPageSize::Custom) s->page_size = QPageSize::A4;
    s->copies = std::clamp<int16_t>(s->copies, 1, 99);
    s->reserved0 = 0;
    memset(s->reserved, 0, sizeof s->reserved);
    // A printer of another machine: the default setup instead.
    if (s->destination == SETUP_PRINTER &&
        !QPrinterInfo::availablePrinterNames().contains(QString::fromUtf8(s->printer)))
        fill_default(s);
    return memcmp(&before, s, sizeof before) != 0;
}

// The PDF file a job writes: the setup's, else the job's name in the current directory.
QString pdf_path(const QtPrintSetup *s, const char *name) {
    if (s->file[0]) return QString::fromUtf8(s->file);
    QString base = QString::fromUtf8(name && *name ? name : TK_PROGRAM_NAME);
    for (QChar &ch : base)
        if (ch == '/' || ch == '\\' || ch.unicode() < 32) ch = '_';
    return QDir::current().filePath(base + ".pdf");
}

// Creates the job's file: wanted itself when no file of that name is there,
// else "<stem>-2.<suffix>", ... in the same folder. The descriptor, or -1.
int create_new_file(const QString &wanted, QString *made) {
    QFileInfo fi(wanted);
    const QString dir = fi.absolutePath(), stem = fi.completeBaseName();
    const QString suffix = fi.suffix().isEmpty() ? QStringLiteral("pdf") : fi.suffix();
    for (int n = 1; n < 1000; n++) {
        QString path = n == 1 ? fi.absoluteFilePath()
                              : QStringLiteral("%1/%2-%3.%4").arg(dir, stem).arg(n).arg(suffix);
        QByteArray bytes = QFile::encodeName(path);
        int fd =
            open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *made = path;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

bool copy_into(const QString &from, int fd) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    char buf[65536];
    for (;;) {
        qint64 n = in.read(buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) break;
        const char *p = buf;
        while (n > 0) {
            ssize_t k = write(fd, p, (size_t)n);
            if (k < 0 && errno == EINTR) continue;
            if (k <= 0) return false;
            p += k, n -= k;
        }
    }
    return fsync(fd) == 0 || errno == EINVAL;
}

// Where F3 prints with this setup, as the setup dialog says it.
QString destination_text(const QtPrintSetup *s) {
    if (s->destination == SETUP_PRINTER)
        return QStringLiteral("F3 prints on the printer %1.").arg(QString::fromUtf8(s->printer));
    if (s->file[0])
        return QStringLiteral("F3 prints to the PDF file %1 (to a new file beside it when that "
                              "name is taken).")
            .arg(QString::fromUtf8(s->file));
    return QStringLiteral("F3 prints to a new PDF file named after the window in %1.")
        .arg(QDir::currentPath());
}

void apply(QPrinter *p, const QtPrintSetup *s, const char *name) {
    if (s->destination == SETUP_PDF) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdf_path(s, name));
        p->setResolution(300);
    } else {
        p->setOutputFormat(QPrinter::NativeFormat);
        p->setPrinterName(QString::fromUtf8(s->printer));
    }
    p->setPageSize(QPageSize((QPageSize::PageSizeId)s->page_size));
    p->setPageOrientation(s->orientation ? QPageLayout::Landscape : QPageLayout::Portrait);
    p->setCopyCount(s->copies);
    p->setFullPage(false);
}

} // namespace

int qt_printing(void) {
    return print_jobs_running > 0;
}

// ---- Setup --------------------------------------------------------------------------

void *tk_print_setup_default(int *size) {
    QtPrintSetup *s = (QtPrintSetup *)mem_alloc(sizeof(QtPrintSetup));
    if (!s) return nullptr;
    fill_default(s);
    if (size) *size = (int)sizeof(QtPrintSetup);
    return s;
}

int tk_print_setup_check(void *setup, int size) {
    if (!setup || size != (int)sizeof(QtPrintSetup)) return 0;
    return correct((QtPrintSetup *)setup);
}

int tk_print_setup_dialog(void *setup, int size) {
    if (!setup || size != (int)sizeof(QtPrintSetup) || !qApp) return 0;
    QtPrintSetup *s = (QtPrintSetup *)setup;
    correct(s);
    QtPrintSetup before;
    memcpy(&before, s, sizeof before);
    QPrinter printer(QPrinter::HighResolution);
    apply(&printer, s, "");
    if (s->destination == SETUP_PDF && !s->file[0]) printer.setOutputFileName(QString());
    wm_enter();
    QPrintDialog dlg(&printer, S.main_frame);
    dlg.setWindowTitle(QStringLiteral("Printer Setup"));
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    // The dialog keeps a setup; it prints nothing itself.
    auto label_ok = [&dlg] {
        for (QDialogButtonBox *box : dlg.findChildren<QDialogButtonBox *>())
            if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                ok->setText(QStringLiteral("OK"));
    };
    label_ok();
    QTimer::singleShot(0, &dlg, label_ok);
    QLabel *where = new QLabel(destination_text(s), &dlg);
    where->setObjectName(QStringLiteral("pvn-print-destination"));
    where->setTextFormat(Qt::PlainText);
    where->setWordWrap(true);
    if (QBoxLayout *column = qobject_cast<QBoxLayout *>(dlg.layout()))
        column->insertWidget(std::max(column->count() - 1, 0), where);
    int ok = dlg.exec() == QDialog::Accepted;
    wm_leave();
    if (!ok) return 0;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        s->destination = SETUP_PDF;
        memset(s->file, 0, sizeof s->file);
        QByteArray f = printer.outputFileName().toUtf8();
        if (f.size() < (int)sizeof s->file) memcpy(s->file, f.constData(), f.size());
    } else {
        s->destination = SETUP_PRINTER;
        memset(s->printer, 0, sizeof s->printer);
        QByteArray n = printer.printerName().toUtf8();
        if (n.size() < (int)sizeof s->printer) memcpy(s->printer, n.constData(), n.size());
    }
    s->orientation = printer.pageLayout().orientation() == QPageLayout::Landscape;
    int id = printer.pageLayout().pageSize().id();
    if (id >= 0 && id < QPageSize::Custom) s->page_size = id;
    s->copies = (int16_t)std::clamp(printer.copyCount(), 1, 99);
    correct(s);
    return memcmp(&before, s, sizeof before) != 0;
}

// ---- Jobs ---------------------------------------------------------------------------

struct TkPrintJob {
    QPrinter *printer;
    QPainter *painter;
    TkCanvas canvas;
    int status;
    int pages;
    int band_done;
    int cancelled;
    int pdf;
    QString path;     // the new file the PDF goes to
    int fd;           // open on it until the end of the job
    struct stat made; // what was created there, so that only it is removed
    QString temp;     // the private file Qt writes the PDF into
    QDialog *cancel_box;
};

namespace {

void pump(TkPrintJob *job) {
    if (job->cancel_box) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (job->cancelled && job->status == TK_PRINT_OK) job->status = TK_PRINT_CANCELLED;
}

QDialog *make_cancel_box(TkPrintJob *job, const char *name) {
    QDialog *box = new QDialog(S.main_frame);
    box->setWindowTitle(TK_PROGRAM_NAME);
    box->setWindowModality(Qt::ApplicationModal);
    char text[512];
    const char *format = res_string(TK_TEXT_PRINTING);
    text_fill(text, sizeof text, format ? format : "Printing %s...", name);
    QVBoxLayout *column = new QVBoxLayout(box);
    QLabel *label = new QLabel(QString::fromUtf8(text), box);
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    QPushButton *cancel = new QPushButton(QStringLiteral("Cancel"), box);
    QHBoxLayout *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(cancel);
    row->addStretch(1);
    column->addLayout(row);
    column->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(cancel, &QPushButton::clicked, box, [job] { job->cancelled = 1; });
    box->setObjectName(QStringLiteral("pvn-print-cancel"));
    box->show();
    return box;
}

// The free space of the folder a file goes to, or -1 when unknown.
long long free_space(const QString &path) {
    struct statvfs st;
    QByteArray dir = QFileInfo(path).absolutePath().toUtf8();
    if (statvfs(dir.constData(), &st) != 0) return -1;
    return (long long)st.f_bavail * (long long)st.f_frsize;
}

// Closes the job's file; without keep removes it, but only when the name
// still stands for the file the job made.
void close_pdf_output(TkPrintJob *job, bool keep) {
    if (!job->temp.isEmpty()) QFile::remove(job->temp);
    job->temp.clear();
    if (job->fd < 0) return;
    if (!keep) {
        QByteArray path = QFile::encodeName(job->path);
        struct stat now;
        if (lstat(path.constData(), &now) == 0 && now.st_dev == job->made.st_dev &&
            now.st_ino == job->made.st_ino)
            unlink(path.constData());
    }
    close(job->fd);
    job->fd = -1;
}

// The job's new file and the private one Qt writes; false with errno set.
bool open_pdf_output(TkPrintJob *job) {
    job->fd = create_new_file(job->printer->outputFileName(), &job->path);
    if (job->fd < 0) return false;
    fstat(job->fd, &job->made);
    QByteArray temp = QFile::encodeName(QDir::tempPath() + QStringLiteral("/pvn-print-XXXXXX"));
    int t = mkstemp(temp.data());
    if (t < 0) {
        int e = errno;
        close_pdf_output(job, false);
        errno = e;
        return false;
    }
    close(t);
    job->temp = QFile::decodeName(temp);
    job->printer->setOutputFileName(job->temp);
    return true;
}

} // namespace

TkPrintJob *tk_print_start(const void *setup, int size, const char *name) {
    QtPrintSetup s;
    if (setup && size == (int)sizeof s)
        memcpy(&s, setup, sizeof s);
    else
        fill_default(&s);
    correct(&s);
    TkPrintJob *job = new (std::nothrow) TkPrintJob{};
    if (!job) {
        tk_error_box("%s", tk_print_status_text(TK_PRINT_NO_MEMORY));
        return nullptr;
    }
    job->printer = new QPrinter(QPrinter::HighResolution);
    apply(job->printer, &s, name);
    job->printer->setDocName(QString::fromUtf8(name ? name : ""));
    job->pdf = s.destination == SETUP_PDF;
    job->fd = -1;
    if (job->pdf && !open_pdf_output(job)) {
        int status = errno == ENOSPC || errno == EDQUOT ? TK_PRINT_NO_DISK : TK_PRINT_ERROR;
        delete job->printer;
        delete job;
        tk_error_box("%s", tk_print_status_text(status));
        return nullptr;
    }
    job->painter = new QPainter();
    if (!job->painter->begin(job->printer)) {
        delete job->painter;
        delete job->printer;
        close_pdf_output(job, false);
        delete job;
        tk_error_box("%s", tk_print_status_text(TK_PRINT_ERROR));
        return nullptr;
    }
    qt_canvas_init(&job->canvas, nullptr);
    job->canvas.printer = job->printer;
    job->canvas.painter = job->painter;
    TkFont f{0, 12};
    tk_select_font(&job->canvas, &f);
    print_jobs_running++;
    if (qApp && S.main_frame) job->cancel_box = make_cancel_box(job, name);
    pump(job);
    return job;
}

TkCanvas *tk_print_canvas(TkPrintJob *job) {
    return job ? &job->canvas : nullptr;
}

void tk_print_page_size(TkPrintJob *job, int *width, int *height) {
    QRect page;
    if (job) page = job->printer->pageLayout().paintRectPixels(job->printer->resolution());
    if (width) *width = page.width();
    if (height) *height = page.height();
}

int tk_print_start_page(TkPrintJob *job) {
    if (!job) return 0;
    pump(job);
    if (job->status != TK_PRINT_OK) return 0;
    if (job->pages > 0 && !job->printer->newPage()) {
        job->status = TK_PRINT_ERROR;
        return 0;
    }
    job->pages++;
    job->band_done = 0;
    // A fresh page starts with a fresh state.
    job->canvas.st.clip_on = 0;
    return 1;
}

int tk_print_next_band(TkPrintJob *job, TkRect *band) {
    if (!job) return 0;
    pump(job);
    if (job->status != TK_PRINT_OK || job->band_done) return 0;
    job->band_done = 1;
    int w, h;
    tk_print_page_size(job, &w, &h);
    if (band) *band = TkRect{0, 0, w, h};
    return 1;
}

int tk_print_end_page(TkPrintJob *job) {
    if (!job) return 0;
    pump(job);
    return job->status == TK_PRINT_OK;
}

int tk_print_end(TkPrintJob *job) {
    if (!job) return 0;
    pump(job);
    if (job->status != TK_PRINT_OK) job->printer->abort();
    job->painter->end();
    if (job->status == TK_PRINT_OK && job->printer->printerState() == QPrinter::Error)
        job->status = TK_PRINT_ERROR;
    if (job->status == TK_PRINT_OK && job->pdf) {
        QFileInfo out(job->temp);
        if (!out.exists() || out.size() == 0 || !copy_into(job->temp, job->fd)) {
            long long room = free_space(job->path);
            job->status = room >= 0 && room < 65536 ? TK_PRINT_NO_DISK : TK_PRINT_ERROR;
        }
    }
    // A cancelled or failed PDF is not left half written.
    QString printed = job->pdf ? job->path : QString();
    if (job->pdf) close_pdf_output(job, job->status == TK_PRINT_OK);
    if (job->cancel_box) {
        job->cancel_box->hide();
        job->cancel_box->deleteLater();
    }
    print_jobs_running--;
    int status = job->status;
    delete job->painter;
    delete job->printer;
    delete job;
    if (status != TK_PRINT_OK) {
        tk_error_box("%s", tk_print_status_text(status));
        return 0;
    }
    if (!printed.isEmpty()) tk_note_box("Printed to %s", printed.toUtf8().constData());
    return 1;
}

// ---- Clipboard ----------------------------------------------------------------------

int tk_clipboard_available(void) {
    return qApp && QGuiApplication::clipboard() != nullptr;
}

int tk_clipboard_put_text(const char *text) {
    if (!text || !tk_clipboard_available()) return 0;
    // The program ends lines with "\r\n"; this system's text ends them with "\n".
    QString s = QString::fromUtf8(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QGuiApplication::clipboard()->setText(s);
    return 1;
}

// Ctrl+C, X, V, A and Z are the editing keys here, as in every program of the platform.
int tk_clipboard_keys(void) {
    return 1;
}

int tk_clipboard_get_text(char *buf, int size) {
    if (!buf || size <= 0 || !tk_clipboard_available()) return 0;
    QByteArray t = QGuiApplication::clipboard()->text().toUtf8();
    if (t.isEmpty()) return 0;
    size_t n = utf8_cut(t.constData(), (size_t)size - 1);
    memcpy(buf, t.constData(), n);
    buf[n] = '\0';
    return 1;
}

int tk_clipboard_put_picture(TkWindow *w, const TkRect *r) {
    if (!w || w->dead || w->is_main || !tk_clipboard_available()) return 0;
    const QImage &img = w->canvas.image;
    qreal dpr = img.devicePixelRatio();
    QRect area = r ? QRect(r->left, r->top, r->right - r->left, r->bottom - r->top)
                   : QRect(0, 0, w->width, w->height);
    area = area.intersected(QRect(0, 0, w->width, w->height));
    if (area.isEmpty()) return 0;
    QImage part = img.copy(QRect((int)(area.x() * dpr), (int)(area.y() * dpr),
                                 (int)(area.width() * dpr), (int)(area.height() * dpr)));
    if (part.isNull()) return 0;
    part.setDevicePixelRatio(dpr);
    QGuiApplication::clipboard()->setImage(part);
    return 1;
}
