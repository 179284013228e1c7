#include "rtl/Random.h"

#include <limits>
#include <stdexcept>

namespace {
std::uint64_t state = 0;
TClock fixedClock = nullptr;

// SplitMix64: tiny, fast and statistically sound for a quiz; every seed is a good one.
std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}
} // namespace

void RandSeed(std::uint64_t seed) {
    state = seed;
}

void Randomize() {
    RandSeed(
        MillisecondsSinceMidnightUtc(fixedClock ? fixedClock() : std::chrono::system_clock::now()));
}

int Random(int range) {
    if (range <= 0)
        throw std::invalid_argument("Random range must be positive");
    const auto n = static_cast<std::uint64_t>(range);
    // Reject the top sliver that would make low values likelier than high ones.
    const std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
    std::uint64_t x = next();
    while (x >= limit)
        x = next();
    return static_cast<int>(x % n);
}

std::uint32_t MillisecondsSinceMidnightUtc(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch());
    const auto sinceMidnight = sinceEpoch - floor<days>(sinceEpoch);
    return static_cast<std::uint32_t>(sinceMidnight.count());
}

void SetClock(TClock newClock) {
    fixedClock = newClock;
}
