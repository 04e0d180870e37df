// memory: malloc with failure injection for tests.
#include "support/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Wraps the C heap so that one shared countdown can make allocations fail on demand; each
// allocating function consults it before touching the heap.
static long fail_countdown = -1; // < 0: no injected failure

static bool injected_failure(void) {
    if (fail_countdown < 0) return false;
    // Zero is not counted down further, so failures persist until the reset. After
    // mem_fail_after(2) two calls succeed (2, 1, 0) and the third fails.
    if (fail_countdown == 0) return true;
    fail_countdown--;
    return false;
}

void *mem_alloc(size_t size) {
    if (injected_failure()) return nullptr;
    // malloc(0) may return nullptr, which callers would take for a failure.
    void *p = malloc(size ? size : 1);
    return p;
}

void *mem_calloc(size_t count, size_t size) {
    if (injected_failure()) return nullptr;
    void *p = calloc(count ? count : 1, size ? size : 1);
    return p;
}

void *mem_realloc(void *block, size_t size) {
    if (injected_failure()) return nullptr;
    void *p = realloc(block, size ? size : 1);
    return p;
}

void mem_free(void *block) {
    free(block);
}

char *mem_strdup(const char *text) {
    size_t n = strlen(text) + 1;
    char *p = (char *)mem_alloc(n);
    if (p) memcpy(p, text, n);
    return p;
}

unsigned long long mem_free_bytes(void) {
    FILE *f = fopen("/proc/meminfo", "r");
    unsigned long long kb = 0;
    if (f) {
        char line[128];
        while (fgets(line, sizeof line, f)) {
            if (sscanf(line, "MemAvailable: %llu kB", &kb) == 1) break;
        }
        fclose(f);
    }
    // Stays 0 when the file or its MemAvailable line is absent.
    return kb * 1024ULL;
}

void mem_fail_after(long n) {
    fail_countdown = n < 0 ? 0 : n;
}
void mem_fail_reset(void) {
    fail_countdown = -1;
}
