// projrecfile: projection files, each exactly one 112-byte ProjectionRecord with
// no header. Reading validates only the kind; bytes beyond the record are
// ignored. Writing goes through a temporary file in the same directory that is
// flushed to disk and then renamed over the target, so a failed save never
// leaves a half-written projection in place of the old one.
#pragma once

#include "projections/projrec.h"

// Results: 0 done, otherwise the number of the message to show with the file
// name (102 cannot open, 103 cannot create, 104 error reading, 105 error writing)
// or PROJ_FILE_INVALID for a kind outside 1..3.
enum { PROJ_FILE_OK = 0, PROJ_FILE_INVALID = -590 };

// Reads the record from path; name becomes the file's own name (no directory).
int proj_file_read(const char *path, ProjectionRecord *rec);

// Stores the file's own name in rec->name, then writes the record to path.
int proj_file_write(const char *path, ProjectionRecord *rec);

// What saving to path would do to what is there:
//   PROJ_TARGET_NEW      nothing is there;
//   PROJ_TARGET_REPLACE  a projection file is there (ask before replacing it);
//   PROJ_TARGET_REFUSED  something else is there (a database, the settings
//                        file, a document, a folder, a link, a device): never
//                        replaced.
// why (size bytes) receives the question or the refusal to show, made from
// the texts below.
enum { PROJ_TARGET_NEW = 0, PROJ_TARGET_REPLACE = 1, PROJ_TARGET_REFUSED = 2 };
enum {
    PROJ_TEXT_REPLACE = 620,        // "'%s' already exists. Replace it?"
    PROJ_TEXT_REFUSED = 621,        // "'%s' %s and is not replaced. Choose another name."
    PROJ_TEXT_CANNOT_USE = 622,     // "'%s' cannot be used: %s." (the system's reason)
    PROJ_TEXT_FOLDER = 623,         // "is a folder"
    PROJ_TEXT_LINK = 624,           // "is a link"
    PROJ_TEXT_SPECIAL = 625,        // "is a device or other special file"
    PROJ_TEXT_NOT_PROJECTION = 626, // "is not a projection file"
};
int proj_save_target(const char *path, char *why, size_t size);

// The file name part of path, cut to fit the record's name field.
void proj_set_name_from_path(ProjectionRecord *rec, const char *path);
