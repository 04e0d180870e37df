// dblock: which programs may use a database at the same time.
//
// Two lock files lie beside data file 0 (its path plus ".lck" and ".lcs"):
// - ".lck", the writer's lock: a program that may write (d_open mode "x")
//   holds it exclusively from open to close, so a second such program is
//   refused (-907) at open.
// - ".lcs", the save lock: a reader (mode "xr") holds it shared from open to
//   close; a writer holds it exclusively only while a save is in progress
//   (from the first write under the journal until the journal is removed) and
//   while it rolls back an interrupted save. A reader therefore always sees
//   the files as last committed, and a save waits until the readers are done.
// A journal seen by the holder of either lock is from a save that was
// interrupted, never from one in progress. Where no lock file can be made (a
// folder we cannot write, where no journal can be made either) the database
// is opened for reading only.
#include "db/dbfile.h"
#include "db/dbint.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr int WAIT_MS = 3000; // how long a save or a reader waits for the other
constexpr int STEP_MS = 20;

// Tries the lock for up to WAIT_MS; false when another still holds it.
bool lock_waiting(int fd, int kind, int wait_ms) {
    for (int waited = 0;; waited += STEP_MS) {
        if (dbf->lock(fd, kind) == 0) return true;
        if (errno != EWOULDBLOCK || waited >= wait_ms) return false;
        struct timespec step = {0, STEP_MS * 1000000L};
        nanosleep(&step, nullptr);
    }
}

int open_lock_file(const char *ext) {
    char path[DB_NAME_LEN + 8];
    db_side_path(path, sizeof path, ext);
    return dbf->open(path, DBF_LOCKFILE);
}

} // namespace

int16_t lock_open(bool reader) {
    db.reader = reader;
    db.read_only = reader;
    db.saving = false;
    if (!reader) {
        db.lock_fd = open_lock_file(".lck");
        if (db.lock_fd >= 0 && dbf->lock(db.lock_fd, DBF_EXCLUSIVE) != 0) {
            bool busy = errno == EWOULDBLOCK;
            lock_close();
            if (busy) return S_INUSE;
            db.read_only = true;
        }
    }
    db.save_fd = open_lock_file(".lcs");
    if (db.lock_fd < 0 || db.save_fd < 0) db.read_only = true;
    if (reader && db.save_fd >= 0 && !lock_waiting(db.save_fd, DBF_SHARED, WAIT_MS)) {
        bool busy = errno == EWOULDBLOCK;
        lock_close();
        if (busy) return S_INUSE;
        db.read_only = true;
    }
    return S_OKAY;
}

int16_t lock_save(void) {
    if (db.saving) return S_OKAY;
    if (db.save_fd < 0) return S_OKAY; // read only: nothing else can write either
    if (!lock_waiting(db.save_fd, DBF_EXCLUSIVE, WAIT_MS)) {
        // A reader's shared lock may have been dropped on the way: take it again.
        if (db.reader) lock_waiting(db.save_fd, DBF_SHARED, WAIT_MS);
        return S_INUSE;
    }
    db.saving = true;
    return S_OKAY;
}

void lock_save_done(void) {
    if (!db.saving) return;
    db.saving = false;
    if (db.save_fd >= 0) dbf->lock(db.save_fd, db.reader ? DBF_SHARED : DBF_UNLOCK);
}

void lock_close(void) {
    if (db.lock_fd >= 0) dbf->close(db.lock_fd);
    if (db.save_fd >= 0) dbf->close(db.save_fd);
    db.lock_fd = db.save_fd = -1;
    db.saving = false;
}
