// toolkit: the operations the program needs of its windowing platform.
//
// This header is the program's only view of the platform. Each port
// (ports/qt, ports/curses over ports/cell, ports/headless over ports/cell)
// implements every function declared here; the core never includes a port's
// header. The interface is plain C-style: handles are opaque pointers,
// coordinates are pixels, texts are NUL-terminated UTF-8.
#pragma once

#include "support/memory.h"
#include "support/resources.h"

// ---- Message boxes (caption "PVN") ----------------------------------------
// printf-style; the format is always the program's own text.
void tk_error_box(const char *format, ...) __attribute__((format(printf, 1, 2)));
void tk_note_box(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Shows the fatal box (and writes "fatal: %s\n" through debug_print). The
// caller, fatal_message, ends the process afterwards.
void tk_fatal_box(const char *format, ...) __attribute__((format(printf, 1, 2)));
