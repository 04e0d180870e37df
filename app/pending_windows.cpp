// pending_windows: placeholders for the windows and services whose modules
// come later (see app/pending_windows.h). Each opens nothing.
#include "app/pending_windows.h"

TkWindow *about_open(void) {
    return nullptr;
}
TkWindow *risk_analysis_open(void) {
    return nullptr;
}
void text_viewer_open(const char *file_name) {}
