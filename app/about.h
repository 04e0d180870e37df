// about: the About box, opened at every start-up and by the About command.
//
// It names the program and its version, shows the year of the fund data and
// the free memory (refreshed on every activation) and opens the
// getting-started guide.
#pragma once

#include "toolkit/toolkit.h"

TkWindow *about_open(void);
