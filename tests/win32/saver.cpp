// Saves Score.txt in the current folder for tst_win32_savefile, as another program would.
//   saver.exe repeat COUNT LINE   saves LINE (CR LF added) COUNT times; exits 1 on a failed save
//   saver.exe kill-at N LINE      saves LINE once, ending the process by TerminateProcess just
//                                 before the save's N-th system call; exits 0 if the save ends
//                                 first, with fewer calls
#include "rtl/InOutError.h"
#include "rtl/SaveFile.h"
#include "rtl/SysFault.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

constexpr UINT killedStatus = 99;

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::string mode = argv[1];
    const int number = std::atoi(argv[2]);
    const std::string line = std::string(argv[3]) + "\r\n";
    try {
        if (mode == "repeat") {
            for (int i = 0; i < number; ++i)
                SaveFile("Score.txt", line);
            return 0;
        }
        if (mode == "kill-at") {
            int calls = 0;
            SetFaultHook([&calls, number](TSysCall) {
                if (++calls == number)
                    TerminateProcess(GetCurrentProcess(), killedStatus);
                return 0;
            });
            SaveFile("Score.txt", line);
            return 0;
        }
    } catch (const EInOutError& error) {
        std::fprintf(stderr, "saver: %s\n", error.what());
        return 1;
    }
    return 2;
}
