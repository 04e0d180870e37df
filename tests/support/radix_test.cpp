// The radix sort against a stable comparison sort of the same bytes.
#include "support/radix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

uint64_t bytes_of(uint64_t key, int low, int high) {
    int bits = (high - low + 1) * 8;
    uint64_t shifted = key >> (low * 8);
    return bits == 64 ? shifted : shifted & ((uint64_t(1) << bits) - 1);
}

} // namespace

// Random keys (some bytes the same in every key, some with few values, so
// passes are skipped and ties are many), for every byte range: the order is
// that of a stable sort by those bytes.
TEST(RadixSort, SameOrderAsAStableSortOfTheChosenBytes) {
    std::mt19937_64 random(7);
    for (size_t n : {0, 1, 2, 3, 255, 4099}) {
        std::vector<uint64_t> keys(n);
        for (uint64_t &k : keys)
            k = (random() & 0x00FF0F00FFFF0F0Full) | 0x1200000000000000ull;
        for (int low = 0; low < 8; low++)
            for (int high = low; high < 8; high++) {
                std::vector<uint64_t> got = keys, scratch(n), want = keys;
                radix_sort64(got.data(), scratch.data(), n, low, high);
                std::stable_sort(want.begin(), want.end(), [&](uint64_t a, uint64_t b) {
                    return bytes_of(a, low, high) < bytes_of(b, low, high);
                });
                ASSERT_EQ(got, want) << n << " keys, bytes " << low << ".." << high;
            }
    }
    // A range outside the key leaves the keys as they are.
    std::vector<uint64_t> keys = {3, 1, 2}, scratch(3);
    radix_sort64(keys.data(), scratch.data(), 3, 2, 8);
    radix_sort64(keys.data(), scratch.data(), 3, 3, 2);
    EXPECT_EQ(keys, (std::vector<uint64_t>{3, 1, 2}));
}
