// riskwin: the risk analysis window — introduction, six interview pages and
// the summary, one page open at a time in one window slot.
//
// The answers live in memory while the program runs; they are read from the
// settings file when the command opens the first page and written back when
// the window (any page) closes. Moving between pages closes one form and
// opens the next. The summary names the risk profile as the answers change
// and its Report button opens the analysis as a fund report.
#pragma once

#include "toolkit/toolkit.h"

struct InterviewAnswers;

// Command 1025: the introduction page, or nullptr.
TkWindow *risk_analysis_open(void);

// Whether the answers allow a report: an age above 0, a horizon of 0 or
// more and a profile answer 1..5. Unless quiet, the first failure is shown.
bool answers_valid(const InterviewAnswers *answers, bool quiet);

// The answers in memory (tests).
InterviewAnswers *risk_answers(void);
