// regfile: opening a file that must be a regular file.
//
// Data, help, settings and projection files are read as files of a known
// format. A FIFO, a device or a directory found under such a name is refused
// instead of read: the open does not wait (a FIFO without a writer would block
// it), and the type is then checked on the open handle, so the name cannot be
// swapped between the check and the use.
#pragma once

#include <cstdio>

// Errno after a refused open of something that is not a regular file.
constexpr int REG_NOT_REGULAR = 22; // EINVAL

// open(2) of path with flags (O_RDONLY, O_RDWR, O_CREAT, ...; O_CLOEXEC is
// added) and the mode for a new file. A descriptor that blocks as usual, or
// -1 with errno set (REG_NOT_REGULAR for a FIFO, device or directory).
int reg_open(const char *path, int flags, int mode);

// The same as a stdio stream; mode is "rb" or "r+b". nullptr with errno set.
FILE *reg_fopen(const char *path, const char *mode);
