// shell_parts: the headers of the modules whose entry points are the defaults
// of the shell's ShellParts table (the windows and services the shell opens).
#pragma once

#include "app/about.h"    // about_open
#include "app/settings.h" // settings_restore, settings_save
#include "toolkit/toolkit.h"
#include "app/viewers.h"           // text_viewer_open
#include "forms/form.h"            // printer_setup_dialog
#include "app/vhelp.h"             // help_topics_open
#include "projections/projwin.h"   // proj_open, proj_new_savings, proj_new_annuity, proj_new_fund
#include "reports/detail_window.h" // fund_detail_open
#include "reports/family_window.h" // family_selection_open
#include "reports/fund_windows.h"  // fund_selection_open, report_open
#include "risk/riskwin.h"          // risk_analysis_open
