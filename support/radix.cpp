// radix: radix_sort64.
#include "support/radix.h"

#include <cstring>

// Each pass scatters keys from one buffer to the other, then swaps their roles.
void radix_sort64(uint64_t *keys, uint64_t *scratch, size_t n, int low_byte, int high_byte) {
    if (n < 2 || low_byte < 0 || high_byte > 7 || low_byte > high_byte) return;
    uint64_t *from = keys, *to = scratch;
    for (int byte = low_byte; byte <= high_byte; byte++) {
        const int shift = byte * 8;
        size_t count[257] = {0};
        for (size_t i = 0; i < n; i++)
            count[(from[i] >> shift & 0xFF) + 1]++;
        if (count[(from[0] >> shift & 0xFF) + 1] == n) continue; // one value: nothing moves
        // Running sums turn counts into start slots: bytes 2, 0, 2 give count[0] = 0 and count[2]
        // = 1.
        for (int b = 1; b <= 256; b++)
            count[b] += count[b - 1];
        for (size_t i = 0; i < n; i++)
            to[count[from[i] >> shift & 0xFF]++] = from[i];
        uint64_t *t = from;
        from = to;
        to = t;
    }
    // After an odd number of moving passes the result lies in scratch.
    if (from != keys) memcpy(keys, from, n * sizeof *keys);
}
