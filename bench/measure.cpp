// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one program and reports its wall-clock time and the peak memory of it and its
// children (the largest resident set among them, from getrusage RUSAGE_CHILDREN):
//
//     measure [--quiet] -- PROGRAM [ARGUMENTS...]
//
// prints "seconds=<s> cpu=<s> peak_kb=<kb> status=<exit status>" on standard output, where
// cpu is the user and system time of the program and all its children together. With --quiet
// the program's own output goes to /dev/null.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool quiet = false;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--quiet") == 0) {
            quiet = true;
        } else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: measure [--quiet] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("measure: fork");
        return 2;
    }
    if (child == 0) {
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execvp(argv[first], argv + first);
        std::perror("measure: exec");
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("seconds=%.4f cpu=%.4f peak_kb=%ld status=%d\n", seconds, cpu, usage.ru_maxrss,
                code);
    return 0;
}
