// headless: the test port. Tests read what the program showed and answer it.
#pragma once

#include <string>
#include <vector>

// Every message box shown so far, as "error: TEXT", "note: TEXT", "fatal: TEXT".
const std::vector<std::string> &hl_boxes(void);
void hl_clear_boxes(void);
