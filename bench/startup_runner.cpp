// Spawns two programs alternately, A B A B ..., each until it exits by itself, and prints a
// Markdown table of wall time, CPU time and peak memory with medians, spreads and ratios.
// Usage: startup_runner PAIRS LABEL-A PROGRAM-A LABEL-B PROGRAM-B [ARG...]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {
struct Run {
    double wallMs;
    double cpuMs;
    double rssMiB;
};

Run spawnOnce(const char* program, std::vector<char*> argv) {
    argv.insert(argv.begin(), const_cast<char*>(program));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(program);
        std::exit(2);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto wall = std::chrono::steady_clock::now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not exit cleanly (status %d)\n", program, status);
        std::exit(2);
    }
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {std::chrono::duration<double, std::milli>(wall).count(),
            ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss / 1024.0};
}

struct Summary {
    double median;
    double low;  // first quartile
    double high; // third quartile
};

Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        return values[static_cast<std::size_t>(q * (values.size() - 1) + 0.5)];
    };
    return {at(0.5), at(0.25), at(0.75)};
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s PAIRS LABEL-A PROGRAM-A LABEL-B PROGRAM-B [ARG...]\n",
                     argv[0]);
        return 2;
    }
    const int pairs = std::atoi(argv[1]);
    const std::vector<char*> args(argv + 6, argv + argc);
    std::vector<Run> a;
    std::vector<Run> b;
    spawnOnce(argv[3], args); // warm the caches for both before measuring
    spawnOnce(argv[5], args);
    for (int i = 0; i < pairs; ++i) {
        a.push_back(spawnOnce(argv[3], args));
        b.push_back(spawnOnce(argv[5], args));
    }
    auto column = [](const std::vector<Run>& runs, double Run::*field) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(run.*field);
        return summarise(values);
    };
    const struct {
        const char* name;
        double Run::*field;
        const char* unit;
    } figures[] = {{"wall time", &Run::wallMs, "ms"},
                   {"CPU time", &Run::cpuMs, "ms"},
                   {"peak RSS", &Run::rssMiB, "MiB"}};
    for (const auto& figure : figures) {
        const Summary sa = column(a, figure.field);
        const Summary sb = column(b, figure.field);
        std::printf("| %s | %.1f %s (%.1f–%.1f) | %.1f %s (%.1f–%.1f) | %.3f |\n", figure.name,
                    sa.median, figure.unit, sa.low, sa.high, sb.median, figure.unit, sb.low,
                    sb.high, sa.median / sb.median);
    }
    std::fprintf(stderr, "%d pairs of %s and %s\n", pairs, argv[2], argv[4]);
    return 0;
}
