// pending_windows: the entry points of the windows and services the shell
// opens, whose own modules come later. app/pending_windows.cpp holds one
// placeholder definition per entry; the module that brings the real one
// deletes that placeholder and its declaration here, and this header then
// includes the module's header instead.
#pragma once

#include "app/settings.h" // settings_restore, settings_save
#include "app/toolkit.h"
#include "forms/form.h"            // printer_setup_dialog
#include "lists/vhelp.h"           // help_topics_open
#include "projections/projwin.h"   // proj_open, proj_new_savings, proj_new_annuity, proj_new_fund
#include "reports/detail_window.h" // fund_detail_open
#include "reports/family_window.h" // family_selection_open
#include "reports/fund_windows.h"  // fund_selection_open, report_open

// Single-instance windows: each returns the new window, or nullptr when it
// was not opened (its reason already shown).
TkWindow *about_open(void);
TkWindow *risk_analysis_open(void);

// Windows of which any number may be open.
void text_viewer_open(const char *file_name);
