// One save on the real window against the C floor, alternately in the same directory, for a
// player's name of 10 B, 1 KiB and 64 KiB. Prints Markdown table rows.
// Usage: save_vs_floor ROUNDS   (run in the directory to save in)

#include "../tests/WindowFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int floor_save(const char* name, const char* bytes, std::size_t size);

namespace {
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double quartile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * (v.size() - 1) + 0.5)];
}
} // namespace

int main(int argc, char** argv) {
    TApplication application(1, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    for (const std::size_t size : {10U, 1024U, 65536U}) {
        const std::string name(size, 'N');
        QuizWindow quiz({name});
        quiz.answerRight();
        const std::string line = name + " made a score of 20\r\n";
        std::vector<double> ours;
        std::vector<double> floor;
        for (int i = 0; i < rounds; ++i) {
            quiz.form->buSaveScore.SetEnabled(true); // a new unsaved score each round, untimed
            auto start = std::chrono::steady_clock::now();
            quiz.form->buSaveScoreClick(nullptr);
            ours.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
            start = std::chrono::steady_clock::now();
            if (floor_save("Score.txt", line.data(), line.size()) != 0) {
                std::perror("floor save");
                return 1;
            }
            floor.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::printf("| save, name of %zu B | %.1f µs (%.1f–%.1f) | %.1f µs (%.1f–%.1f) | %.3f |\n",
                    size, median(ours), quartile(ours, 0.25), quartile(ours, 0.75), median(floor),
                    quartile(floor, 0.25), quartile(floor, 0.75), median(ours) / median(floor));
    }
    return 0;
}
