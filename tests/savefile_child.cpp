// The player's program for the save tests that need a process of its own (another user, a
// signal that ends the program): it makes the quiz window as the program does, answers once,
// presses Save Score, and tells on stdout what the player saw:
//   "box: TEXT" for each error box, "save score: enabled|disabled", "running: yes|no".
//
// Options:
//   --pause N      stop before the save's Nth system call (0: before pressing Save Score);
//   --pause CALL   stop before its first call of that kind ("Write");
//                  stopped, it prints "paused N CALL" and goes on when a line comes on stdin;
//   --route R      "unnamed" (as the file system offers), "named" (as on a file system without
//                  unnamed files) or "in-place" (the rename refused, as over a mount point);
//   --thread       run a second thread that blocks no signal, as the X platform's reader does;
//   --file-size-limit N   save under that limit of the size of files (`ulimit -f`), in bytes;
//   --save-loop N LINE    instead of playing, save LINE to Score.txt N times as the game does,
//                  printing "failed: TEXT" for each save that fails, then "done".

#include "WindowFixture.h"

#include "rtl/InOutError.h"
#include "rtl/SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {
void pauseHere(int call, const char* what) {
    std::printf("paused %d %s\n", call, what);
    std::fflush(stdout);
    char line[64];
    if (std::fgets(line, sizeof line, stdin) == nullptr)
        std::_Exit(3); // the test has gone
}

int saveLoop(int saves, const std::string& line) {
    for (int i = 0; i < saves; ++i) {
        try {
            SaveFile("Score.txt", line);
        } catch (const EInOutError& error) {
            std::printf("failed: %s\n", error.what());
        }
    }
    std::printf("done\n");
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    TApplication application(1, argv);
    std::string pauseAt;
    std::string route = "unnamed";
    bool thread = false;
    int saves = 0;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--thread")
            thread = true;
        else if (option == "--file-size-limit" && i + 1 < argc) {
            const auto limit = static_cast<rlim_t>(std::stoull(argv[++i]));
            rlimit sizes{};
            if (::getrlimit(RLIMIT_FSIZE, &sizes) != 0)
                return 2;
            sizes.rlim_cur = limit;
            if (::setrlimit(RLIMIT_FSIZE, &sizes) != 0)
                return 2;
        } else if (option == "--save-loop" && i + 2 < argc) {
            saves = std::stoi(argv[++i]);
            line = argv[++i];
        } else if (option == "--pause" && i + 1 < argc)
            pauseAt = argv[++i];
        else if (option == "--route" && i + 1 < argc)
            route = argv[++i];
        else {
            std::fprintf(stderr, "savefile_child: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (saves > 0)
        return saveLoop(saves, line);
    if (thread)
        std::thread([] {
            for (;;)
                ::pause();
        }).detach();

    QuizWindow quiz({"Ann"});
    quiz.answerWrong();
    if (pauseAt == "0")
        pauseHere(0, "idle");
    int calls = 0;
    bool paused = false;
    const ScopedFaultHook hook([&](TSysCall call) {
        if (route == "named" && call == TSysCall::OpenUnnamed)
            return EOPNOTSUPP;
        if (route == "in-place" && call == TSysCall::Rename)
            return EBUSY;
        ++calls;
        if (!paused && (pauseAt == std::to_string(calls) || pauseAt == SysCallName(call))) {
            paused = true;
            pauseHere(calls, SysCallName(call));
        }
        return 0;
    });
    BoxCloser closer;
    const int status = ExecLoop([&] { quiz.click("buSaveScore"); });
    for (const SeenBox& box : closer.seen())
        std::printf("box: %s\n", box.text.toUtf8().constData());
    std::printf("save score: %s\n",
                quiz.button("buSaveScore")->isEnabled() ? "enabled" : "disabled");
    std::printf("running: %s\n", status == StillRunning ? "yes" : "no");
    return 0;
}
