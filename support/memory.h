// memory: the one allocator of the program.
//
// Every module takes memory here (the toolkit's memory operations forward to
// it). An allocation that cannot be satisfied returns nullptr, never throws;
// callers then take their "Out of memory." path. Tests make the n-th
// allocation from now fail with mem_fail_after, so those paths really run.
#pragma once

#include <cstddef>

void *mem_alloc(size_t size);                // uninitialised block, or nullptr
void *mem_calloc(size_t count, size_t size); // zeroed block, or nullptr
void *mem_realloc(void *block, size_t size); // nullptr on failure; block kept
void mem_free(void *block);                  // nullptr is ignored
char *mem_strdup(const char *text);          // copy of text, or nullptr

// Bytes of memory the system could still give the program (for the About box).
unsigned long long mem_free_bytes(void);

// Test hook: after n more successful allocations, every allocation fails
// until mem_fail_reset. n = 0 makes the very next allocation fail.
void mem_fail_after(long n);
void mem_fail_reset(void);
