#pragma once

#include <chrono>
#include <cstdint>

// One pseudo-random sequence per run, fixed wholly by its seed and the same with any compiler
// or standard library.

using TClock = std::chrono::system_clock::time_point (*)();

void RandSeed(std::uint64_t seed);
void Randomize();      // seeds with the milliseconds since midnight UTC
int Random(int range); // uniform over 0 .. range - 1; range must be positive

std::uint32_t MillisecondsSinceMidnightUtc(std::chrono::system_clock::time_point when);

// Lets tests fix the time Randomize reads; nullptr restores the system clock.
void SetClock(TClock clock);
