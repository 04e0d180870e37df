// viewers: the three text viewers (Getting Started, Articles, Newsletter)
// and the reading of their text files.
//
// A document is plain text; a line that begins with a form feed starts a
// new printed page. On screen such a line shows empty; printed, the page
// break is kept. Every command opens a new viewer window.
#pragma once

#include "toolkit/toolkit.h"

struct StrList;

enum { TEXT_LINE_MAX = 127 };

#define VIEW_FILE_START "pvnstart.txt"
#define VIEW_FILE_ARTICLES "pvnart.txt"
#define VIEW_FILE_NEWS "pvnnews.txt"

// The file's lines (at most 127 characters each: a longer line goes on as
// the next entry; trailing white space removed). Without keep_breaks a line
// that begins with a form feed becomes empty. nullptr after "Cannot open
// file '%s.'" or "Out of memory.".
StrList *text_file_read(const char *file_name, bool keep_breaks);

// Opens a viewer for one of the three documents.
void text_viewer_open(const char *file_name);
