// qt_dialogs: message boxes, the three-button question, resource dialogs and
// the file name dialogs.
//
// Implements: dialogs (error, note, warning and fatal boxes; ask box; dialogs
// 400 and 401 from their resources; file open and save; file type).
//
// Every box is captioned "PVN" and modal over the main window. While one is
// up the port counts as busy, so queued events wait until it is gone.
// Resource dialogs follow the controls' rule: a click on a radio button or
// check box is only reported, and the program sets the marks.
#include "ports/qt/qt_port.h"

#include "support/leftovers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

QtState &S = qt_state();

// Counts as a running handler while a modal box is up.
struct Busy {
    Busy() { wm_enter(); }
    ~Busy() { wm_leave(); }
};

__attribute__((format(printf, 1, 0))) std::string vformat(const char *format, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    if (n < (int)sizeof small) return std::string(small, n);
    std::string out((size_t)n + 1, '\0');
    vsnprintf(out.data(), out.size(), format, ap);
    out.resize(n);
    return out;
}

QWidget *parent_widget(void) {
    return S.main_frame;
}

void show_box(QMessageBox::Icon icon, const std::string &text) {
    if (!qApp) {
        fprintf(stderr, "%s: %s\n", TK_PROGRAM_NAME, text.c_str());
        return;
    }
    Busy busy;
    QMessageBox box(icon, TK_PROGRAM_NAME, QString::fromUtf8(text.c_str()), QMessageBox::Ok,
                    parent_widget());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

// ---- Message boxes ------------------------------------------------------------------

void tk_error_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    show_box(QMessageBox::Critical, text);
}

void tk_note_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    show_box(QMessageBox::Information, text);
}

void tk_warning_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    show_box(QMessageBox::Warning, text);
}

void tk_fatal_box(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = vformat(format, ap);
    va_end(ap);
    fprintf(stderr, "%s fatal: %s\n", TK_PROGRAM_NAME, text.c_str());
    show_box(QMessageBox::Critical, text);
}

// A box's button caption with a marked letter for Alt: its own, else the
// first letter no other button of the box has taken.
static QString box_caption(const char *caption, QString *taken) {
    QString text = qt_caption(caption, '~');
    int amp = -1;
    for (int i = 0; i + 1 < text.size(); i++) {
        if (text.at(i) != QLatin1Char('&')) continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            i++;
            continue;
        }
        amp = i;
        break;
    }
    if (amp >= 0) {
        *taken += text.at(amp + 1).toLower();
        return text;
    }
    for (int i = 0; i < text.size(); i++) {
        QChar c = text.at(i);
        if (c.isLetterOrNumber() && !taken->contains(c.toLower())) {
            *taken += c.toLower();
            return text.left(i) + QLatin1Char('&') + text.mid(i);
        }
        if (c == QLatin1Char('&')) i++; // a doubled && stands for itself
    }
    return text;
}

int tk_ask_box(const char *text, const char *button1, const char *button2, const char *button3) {
    if (!qApp) return 3;
    Busy busy;
    QMessageBox box(QMessageBox::Question, TK_PROGRAM_NAME, QString::fromUtf8(text ? text : ""),
                    QMessageBox::NoButton, parent_widget());
    box.setTextFormat(Qt::PlainText);
    QString taken;
    QString c1 = box_caption(button1, &taken), c2 = box_caption(button2, &taken),
            c3 = box_caption(button3, &taken);
    QPushButton *b1 = box.addButton(c1, QMessageBox::AcceptRole);
    QPushButton *b2 = box.addButton(c2, QMessageBox::DestructiveRole);
    QPushButton *b3 = box.addButton(c3, QMessageBox::RejectRole);
    box.setDefaultButton(b1);
    box.setEscapeButton(b3);
    box.exec();
    QAbstractButton *pressed = box.clickedButton();
    if (pressed == b1) return 1;
    if (pressed == b2) return 2;
    return 3;
}

// ---- Resource dialogs ---------------------------------------------------------------

class QtResourceDialog : public QDialog {
  public:
    explicit QtResourceDialog(TkDialog *d) : QDialog(parent_widget()), dialog(d) {}
    void reject() override;
    TkDialog *dialog;
};

struct TkDialog {
    QtResourceDialog *box;
    std::vector<DialogItem> items;
    std::map<int, QWidget *> widgets;
    std::map<int, int> checks;
    TkDialogProc proc;
    void *data;
    int ended, result;
};

static void dialog_press(TkDialog *d, int id) {
    if (d->ended) return;
    d->proc(d, TK_DLG_COMMAND, id, d->data);
    if (d->ended && d->box) d->box->done(d->result);
}

void QtResourceDialog::reject() {
    // Escape and the close box are item 2; the program decides.
    dialog_press(dialog, 2);
}

// The arrow keys in a dialog's run of radio buttons move to the previous or
// next enabled one and choose it, as in any desktop dialog (the buttons are
// not Qt's exclusive kind: the program sets the marks).
class RadioArrows : public QObject {
  public:
    RadioArrows(QObject *parent, std::vector<QAbstractButton *> radios)
        : QObject(parent), radios_(std::move(radios)) {}

  protected:
    bool eventFilter(QObject *obj, QEvent *ev) override {
        if (ev->type() != QEvent::KeyPress) return false;
        QKeyEvent *k = static_cast<QKeyEvent *>(ev);
        int step = k->key() == Qt::Key_Down || k->key() == Qt::Key_Right ? 1
                   : k->key() == Qt::Key_Up || k->key() == Qt::Key_Left  ? -1
                                                                         : 0;
        if (!step || (k->modifiers() & ~Qt::KeypadModifier)) return false;
        int n = (int)radios_.size(), at = -1;
        for (int i = 0; i < n; i++)
            if (radios_[i] == obj) at = i;
        if (at < 0) return false;
        for (int i = (at + step + n) % n; i != at; i = (i + step + n) % n)
            if (radios_[i]->isEnabled()) {
                radios_[i]->setFocus(Qt::TabFocusReason);
                radios_[i]->click();
                break;
            }
        return true;
    }

  private:
    std::vector<QAbstractButton *> radios_;
};

int tk_dialog_run(int resource, TkDialogProc proc, void *data) {
    char title[MENU_TEXT_MAX];
    DialogItem items[40];
    int n = dialog_resource_load(resource, title, items, 40);
    if (n < 0 || !proc || !qApp) return -1;
    Busy busy;
    TkDialog d{};
    d.items.assign(items, items + n);
    d.proc = proc;
    d.data = data;
    QtResourceDialog box(&d);
    d.box = &box;
    box.setWindowTitle(QString::fromUtf8(title));
    QVBoxLayout *column = new QVBoxLayout(&box);
    QHBoxLayout *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    int first_button = 1;
    std::vector<QAbstractButton *> radios;
    for (const DialogItem &it : d.items) {
        QString text = QString::fromUtf8(it.text);
        int id = it.id;
        switch (it.kind) {
        case DLG_TEXT: {
            QLabel *l = new QLabel(text, &box);
            l->setTextFormat(Qt::PlainText);
            column->addWidget(l);
            d.widgets[id] = l;
            break;
        }
        case DLG_RADIO:
        case DLG_CHECK: {
            QAbstractButton *b;
            if (it.kind == DLG_RADIO) {
                QtRadioButton *r = new QtRadioButton(text, &box);
                r->setAutoExclusive(false);
                radios.push_back(r);
                b = r;
            } else {
                b = new QtCheckBox(text, &box);
            }
            b->setCheckable(true);
            b->setStyle(qt_control_style()); // marks and focus that show on a dark palette too
            QObject::connect(b, &QAbstractButton::clicked, &box,
                             [&d, id] { dialog_press(&d, id); });
            column->addWidget(b);
            d.widgets[id] = b;
            break;
        }
        case DLG_BUTTON: {
            QPushButton *b = new QPushButton(text, &box);
            b->setAutoDefault(false);
            if (first_button) b->setDefault(true);
            first_button = 0;
            QObject::connect(b, &QPushButton::clicked, &box, [&d, id] { dialog_press(&d, id); });
            buttons->addWidget(b);
            d.widgets[id] = b;
            break;
        }
        }
    }
    column->addSpacing(box.fontMetrics().height() / 2);
    column->addLayout(buttons);
    // Wide enough for its title beside the title bar's buttons, so the
    // title is never cut short.
    QFont bold = box.font();
    bold.setBold(true);
    int title_room =
        QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 10 * box.fontMetrics().height();
    column->addSpacerItem(new QSpacerItem(title_room, 0, QSizePolicy::Minimum));
    column->setSizeConstraint(QLayout::SetFixedSize);
    RadioArrows *arrows = new RadioArrows(&box, radios);
    for (QAbstractButton *r : radios)
        r->installEventFilter(arrows);
    proc(&d, TK_DLG_INIT, 0, data);
    // The keyboard starts on the chosen radio button, its focus shown.
    for (QAbstractButton *r : radios)
        if (r->isChecked() && r->isEnabled()) {
            QTimer::singleShot(0, r, [r] { r->setFocus(Qt::TabFocusReason); });
            break;
        }
    if (!d.ended) box.exec();
    // A dialog closed in some other way counts as its close box.
    if (!d.ended) {
        d.box = nullptr;
        dialog_press(&d, 2);
    }
    if (!d.ended) d.result = 2;
    return d.result;
}

void tk_dialog_end(TkDialog *d, int result) {
    if (!d || d->ended) return;
    d->ended = 1;
    d->result = result;
    // Ending during TK_DLG_INIT: the dialog never shows.
}

void tk_dialog_set_check(TkDialog *d, int id, int on) {
    if (!d) return;
    auto it = d->widgets.find(id);
    if (it == d->widgets.end()) return;
    QAbstractButton *b = qobject_cast<QAbstractButton *>(it->second);
    if (!b || !b->isCheckable()) return;
    if (on && qobject_cast<QRadioButton *>(b)) {
        for (auto &[other, w] : d->widgets)
            if (QRadioButton *r = qobject_cast<QRadioButton *>(w)) {
                r->setChecked(false);
                d->checks[other] = 0;
            }
    }
    b->setChecked(on != 0);
    d->checks[id] = on != 0;
}

int tk_dialog_check(TkDialog *d, int id) {
    if (!d) return 0;
    auto it = d->checks.find(id);
    return it == d->checks.end() ? 0 : it->second;
}

void tk_dialog_enable(TkDialog *d, int id, int enable) {
    if (!d) return;
    auto it = d->widgets.find(id);
    if (it != d->widgets.end()) it->second->setEnabled(enable != 0);
}

// ---- File name dialogs --------------------------------------------------------------

namespace {

QString extension_of(const char *type) {
    return QString::fromUtf8(type && *type ? type : TK_PROGRAM_NAME).toLower();
}

// "PVN" → "PVN files (*.pvn)"; every file can still be chosen.
QString filter_for(const char *type) {
    QString t = QString::fromUtf8(type && *type ? type : TK_PROGRAM_NAME);
    return QStringLiteral("%1 files (*.%2);;All files (*)").arg(t, t.toLower());
}

int give_name(const QString &path, char *name, int size) {
    if (path.isEmpty()) return 0;
    QByteArray bytes = path.toUtf8();
    if (bytes.size() >= size) return 0; // a name that does not fit is not cut short
    memcpy(name, bytes.constData(), bytes.size());
    name[bytes.size()] = 0;
    return 1;
}

// Hides the temporary files of interrupted saves, even under "All files".
class HideLeftovers : public QSortFilterProxyModel {
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

  protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        QModelIndex index = sourceModel()->index(row, 0, parent);
        QByteArray name = sourceModel()->data(index).toString().toUtf8();
        return !leftover_name(name.constData());
    }
};

// The dialogs are Qt's own, not the desktop's, so that the checks below run
// while the dialog is still open.
void prepare(QFileDialog &dlg) {
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setProxyModel(new HideLeftovers(&dlg));
}

// The save dialog: the type's extension is added to a name without one; an
// existing file of the type is replaced only when the user says so, and any
// other file is never chosen.
class SaveDialog : public QFileDialog {
  public:
    SaveDialog(QWidget *parent, const QString &caption, const char *type)
        : QFileDialog(parent, caption, QDir::currentPath(), filter_for(type)), type_(type) {}
    QString chosen;

  protected:
    void accept() override {
        QStringList files = selectedFiles();
        if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
            QFileDialog::accept(); // a folder typed in is opened
            return;
        }
        QString path = files.first();
        const QString ext = QStringLiteral(".") + extension_of(type_);
        if (QFileInfo(path).suffix().isEmpty()) path += ext; // "plan", not "PVN.d01"
        char why[1024];
        QByteArray p = path.toUtf8();
        int target = tk_save_target(p.constData(), type_, why, sizeof why);
        if (target == TK_SAVE_REFUSED) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral(TK_PROGRAM_NAME),
                            QString::fromUtf8(why), QMessageBox::Ok, this);
            box.setTextFormat(Qt::PlainText);
            box.exec();
            return;
        }
        if (target == TK_SAVE_REPLACE) {
            QMessageBox box(QMessageBox::Question, QStringLiteral(TK_PROGRAM_NAME),
                            QString::fromUtf8(why), QMessageBox::Yes | QMessageBox::No, this);
            box.setTextFormat(Qt::PlainText);
            box.button(QMessageBox::Yes)->setText(QStringLiteral("&Replace"));
            box.button(QMessageBox::No)->setText(QStringLiteral("&Keep"));
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            if (box.exec() != QMessageBox::Yes) return;
        }
        chosen = path;
        QDialog::accept();
    }

  private:
    const char *type_;
};

// The open dialog: a name typed without its extension finds the file of the
// type, as the save dialog adds the extension ("plan" opens "plan.pvn").
class OpenDialog : public QFileDialog {
  public:
    OpenDialog(QWidget *parent, const QString &caption, const char *type)
        : QFileDialog(parent, caption, QDir::currentPath(), filter_for(type)), type_(type) {}

  protected:
    void accept() override {
        QStringList files = selectedFiles();
        if (files.size() == 1) {
            QFileInfo typed(files.first());
            QString with_ext = files.first() + QStringLiteral(".") + extension_of(type_);
            if (!typed.exists() && typed.suffix().isEmpty() && QFileInfo(with_ext).isFile())
                selectFile(with_ext);
        }
        QFileDialog::accept();
    }

  private:
    const char *type_;
};

} // namespace

int tk_file_open_dialog(const char *title, const char *type, char *name, int size) {
    if (!name || size <= 0) return 0;
    name[0] = 0;
    if (!qApp) return 0;
    Busy busy;
    OpenDialog dlg(parent_widget(), QString::fromUtf8(title ? title : ""), type);
    prepare(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return 0;
    return give_name(dlg.selectedFiles().first(), name, size);
}

int tk_file_save_dialog(const char *prompt, const char *type, const char *suggested, char *name,
                        int size) {
    if (!name || size <= 0) return 0;
    name[0] = 0;
    if (!qApp) return 0;
    Busy busy;
    SaveDialog dlg(parent_widget(), QString::fromUtf8(prompt ? prompt : ""), type);
    prepare(dlg);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true); // asked in SaveDialog::accept
    if (suggested && *suggested) dlg.selectFile(QString::fromUtf8(suggested));
    // The suggested name is selected, so typing replaces it.
    if (QLineEdit *edit = dlg.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    if (dlg.exec() != QDialog::Accepted || dlg.chosen.isEmpty()) return 0;
    return give_name(dlg.chosen, name, size);
}

void tk_file_set_type(const char *path, const char *type, const char *creator) {
    // Files on this system have no type apart from their name's extension.
}
