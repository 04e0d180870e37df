// settings: the user's choices kept in the settings file PVN.ini between runs.
//
// At start-up settings_restore reads the current menu command and the
// remembered fund and family screens with their sort keys, guarded by the
// "version" text: when it is missing or differs, the binary values are
// dropped and the defaults apply. At shutdown settings_save writes them back
// and compacts the file. The interview answers of the risk analysis are read
// when its first page opens and written when its window closes.
#pragma once

struct InterviewAnswers;

#define SETTINGS_BASE "PVN"
#define SETTINGS_VERSION "PVN2"

void settings_restore(void);
void settings_save(void);

// The stored answers, or the defaults when none (of the right size) are stored.
InterviewAnswers answers_load(void);
void answers_save(const InterviewAnswers *answers);
