// pending_windows: the entry points of the windows and services the shell
// opens, whose own modules come later. app/pending_windows.cpp holds one
// placeholder definition per entry; the module that brings the real one
// deletes that placeholder and its declaration here, and this header then
// includes the module's header instead.
#pragma once

#include "app/toolkit.h"
#include "forms/form.h"           // printer_setup_dialog
#include "lists/vhelp.h"          // help_topics_open
#include "projections/projwin.h"  // proj_open, proj_new_savings, proj_new_annuity, proj_new_fund
#include "reports/fund_windows.h" // fund_selection_open, report_open

// Saved settings: start-up step and part of the shutdown.
void settings_restore(void);
void settings_save(void);

// Single-instance windows: each returns the new window, or nullptr when it
// was not opened (its reason already shown).
TkWindow *about_open(void);
TkWindow *risk_analysis_open(void);
TkWindow *family_selection_open(void);

// Windows of which any number may be open.
void text_viewer_open(const char *file_name);

// Fund Detail of line index of a fund report (its funds in report order).
void fund_detail_open(const FundReport *report, int index);
