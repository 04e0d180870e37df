// pending_windows: placeholders for the windows and services whose modules
// come later (see app/pending_windows.h). Each opens nothing.
#include "app/pending_windows.h"

void settings_restore(void) {}
void settings_save(void) {}
TkWindow *about_open(void) {
    return nullptr;
}
TkWindow *risk_analysis_open(void) {
    return nullptr;
}
TkWindow *family_selection_open(void) {
    return nullptr;
}
void text_viewer_open(const char *file_name) {}
void fund_detail_open(const FundReport *report, int index) {}
