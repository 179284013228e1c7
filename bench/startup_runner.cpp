// Spawns programs in turn, A B [C] A B [C] ..., each until it exits by itself, and prints a
// Markdown table of wall time, CPU time and peak memory: medians with spreads, the ratio of A to
// B, and beside them C, the physical limit (the least a program that shows a window can do).
// The ratio is the median of each round's A over its B, run one after the other: a machine
// whose speed drifts (a virtual one, sharing its host) slows both of a round alike.
// Usage: startup_runner ROUNDS LABEL-A PROGRAM-A LABEL-B PROGRAM-B [LABEL-C PROGRAM-C] [-- ARG...]
// The arguments after "--" go to every program.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

Run spawnOnce(const char* program, const std::vector<char*>& args) {
    std::vector<char*> argv{const_cast<char*>(program)};
    argv.insert(argv.end(), args.begin(), args.end());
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
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return {std::chrono::duration<double, std::milli>(wall).count(),
            ms(usage.ru_utime) + ms(usage.ru_stime), static_cast<double>(usage.ru_maxrss) / 1024.0};
}

struct Summary {
    double median;
    double low;  // first quartile
    double high; // third quartile
};

Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    auto at = [&](double q) {
        const auto last = static_cast<double>(values.size() - 1);
        return values[static_cast<std::size_t>(q * last + 0.5)];
    };
    return {at(0.5), at(0.25), at(0.75)};
}

struct Program {
    const char* label;
    const char* path;
    std::vector<Run> runs;
};
} // namespace

int main(int argc, char* argv[]) {
    std::vector<char*> words(argv + 1, argv + argc);
    std::vector<char*> args;
    if (const auto dashes = std::find_if(words.begin(), words.end(),
                                         [](const char* w) { return std::strcmp(w, "--") == 0; });
        dashes != words.end()) {
        args.assign(dashes + 1, words.end());
        words.erase(dashes, words.end());
    }
    if (words.size() != 5 && words.size() != 7) {
        std::fprintf(stderr,
                     "usage: %s ROUNDS LABEL-A PROGRAM-A LABEL-B PROGRAM-B [LABEL-C PROGRAM-C] "
                     "[-- ARG...]\n",
                     argv[0]);
        return 2;
    }
    const int rounds = std::atoi(words[0]);
    std::vector<Program> programs;
    for (std::size_t i = 1; i + 1 < words.size(); i += 2)
        programs.push_back({words[i], words[i + 1], {}});
    for (const Program& program : programs) // warm the caches for each before measuring
        spawnOnce(program.path, args);
    for (int i = 0; i < rounds; ++i) {
        for (Program& program : programs)
            program.runs.push_back(spawnOnce(program.path, args));
    }
    auto column = [](const Program& program, double Run::*field) {
        std::vector<double> values;
        for (const Run& run : program.runs)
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
    auto ratio = [&](double Run::*field) {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < programs[0].runs.size(); ++i)
            ratios.push_back(programs[0].runs[i].*field / programs[1].runs[i].*field);
        return summarise(ratios).median;
    };
    for (const auto& figure : figures) {
        const Summary a = column(programs[0], figure.field);
        const Summary b = column(programs[1], figure.field);
        std::printf("| %s | %.1f %s (%.1f–%.1f) | %.1f %s (%.1f–%.1f) | %.3f |", figure.name,
                    a.median, figure.unit, a.low, a.high, b.median, figure.unit, b.low, b.high,
                    ratio(figure.field));
        if (programs.size() == 3) {
            const Summary c = column(programs[2], figure.field);
            std::printf(" %.1f %s (%.1f–%.1f) |", c.median, figure.unit, c.low, c.high);
        }
        std::printf("\n");
    }
    std::fprintf(stderr, "%d rounds of %s\n", rounds, programs.size() == 3 ? "three" : "two");
    return 0;
}
