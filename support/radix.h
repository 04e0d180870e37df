// radix: a stable least-significant-digit radix sort of 64-bit keys.
//
// Fund lists and the risk window order tens of thousands of packed keys
// (a rank or a mapped risk figure, then a fund number or position); a pass
// per byte of the key that matters costs less than a comparison sort.
#pragma once

#include <cstddef>
#include <cstdint>

// Sorts keys[0..n) by their bytes low_byte..high_byte (0 is the least
// significant; 0 <= low_byte <= high_byte <= 7), keys equal in those bytes
// keeping their order. scratch holds n keys. A pass whose byte is the same in
// every key is skipped.
void radix_sort64(uint64_t *keys, uint64_t *scratch, size_t n, int low_byte, int high_byte);
