// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one program and reports its wall-clock time and the peak memory of it and its
// children (the largest resident set among them, from getrusage RUSAGE_CHILDREN):
//
//     measure [--quiet] [--tree-memory] -- PROGRAM [ARGUMENTS...]
//
// prints "seconds=<s> cpu=<s> peak_kb=<kb> status=<exit status>" on standard output, where
// cpu is the user and system time of the program and all its children together. With --quiet
// the program's own output goes to /dev/null.
//
// With --tree-memory the program and all its descendants (found through the parent of every
// process in /proc, so that those in process groups of their own count too) are looked at
// every kSampleMs while it runs, and three fields come before "status=":
// "tree_peak_kb=<kb>", the largest sum of their resident sets (VmRSS) at one look;
// "tree_pss_peak_kb=<kb>", the same of their proportional sets (Pss from smaps_rollup, where
// a page shared by n processes counts 1/n in each); and "tree_hwm=<name>:<kb>,...", for each
// program name seen among them the largest peak resident set (VmHWM) one process of that
// name reached. VmRSS counts a shared page in every process that maps it: libraries, and
// the whole of a parent's memory in a child it has forked and not yet replaced by exec; Pss
// counts such a page once in all. A process that starts and ends between two looks is
// missed; the looks cost some processor time of their own, so the times of such a run are
// best not compared with those of a run without it.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr long kSampleMs = 25;

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    std::string name;
};

// "/proc/PID/stat" reads "PID (NAME) STATE PARENT ...", where NAME may hold blanks and
// parentheses: it ends at the last ")".
bool readStat(pid_t pid, ProcessEntry* entry) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) {
        return false;
    }
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return false;
    }
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) {
        return false;
    }
    entry->pid = pid;
    entry->parent = parent;
    entry->name = line.substr(open + 1, close - open - 1);
    for (char& c : entry->name) {
        if (c == ' ' || c == ',' || c == ':' || c == '=') {
            c = '_';
        }
    }
    return true;
}

// The root and every process below it, as /proc shows them now.
std::vector<ProcessEntry> processTree(pid_t root) {
    std::vector<ProcessEntry> all;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            ProcessEntry process;
            if (pid > 0 && *end == '\0' && readStat(static_cast<pid_t>(pid), &process)) {
                all.push_back(process);
            }
        }
        ::closedir(proc);
    }
    std::vector<ProcessEntry> tree;
    std::vector<pid_t> reached{root};
    for (std::size_t next = 0; next < reached.size(); ++next) {
        for (const ProcessEntry& process : all) {
            if (process.pid == reached[next]) {
                tree.push_back(process);
            } else if (process.parent == reached[next]) {
                reached.push_back(process.pid);
            }
        }
    }
    return tree;
}

// The "Key:   <n> kB" lines of a file such as /proc/PID/status, in kB; none when the
// process is gone.
std::map<std::string, long> kbLines(const std::string& path) {
    std::map<std::string, long> values;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        const auto colon = line.find(':');
        if (colon != std::string::npos && line.size() > 3 &&
            line.compare(line.size() - 3, 3, " kB") == 0) {
            values[line.substr(0, colon)] = std::atol(line.c_str() + colon + 1);
        }
    }
    return values;
}

struct TreeMemory {
    long peakKb = 0;
    long pssPeakKb = 0;
    std::map<std::string, long> hwmByName;

    void look(pid_t root) {
        long sum = 0;
        long pssSum = 0;
        for (const ProcessEntry& process : processTree(root)) {
            const std::string folder = "/proc/" + std::to_string(process.pid);
            std::map<std::string, long> status = kbLines(folder + "/status");
            sum += status["VmRSS"];
            pssSum += kbLines(folder + "/smaps_rollup")["Pss"];
            long& hwm = hwmByName[process.name];
            hwm = std::max(hwm, status["VmHWM"]);
        }
        peakKb = std::max(peakKb, sum);
        pssPeakKb = std::max(pssPeakKb, pssSum);
    }
    // The fields of the output, each followed by a blank.
    std::string fields() const {
        std::string names;
        for (const auto& [name, kb] : hwmByName) {
            names += (names.empty() ? "" : ",") + name + ":" + std::to_string(kb);
        }
        return "tree_peak_kb=" + std::to_string(peakKb) +
               " tree_pss_peak_kb=" + std::to_string(pssPeakKb) + " tree_hwm=" + names + " ";
    }
};

// Waits for the child, looking at its tree every kSampleMs meanwhile; SIGCHLD (blocked by
// the caller) ends a wait at once, so that the time on the clock stays exact.
int waitLooking(pid_t child, const sigset_t& childSignal, TreeMemory* memory) {
    int status = 0;
    const timespec interval{0, kSampleMs * 1000000L};
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            return status;
        }
        memory->look(child);
        ::sigtimedwait(&childSignal, nullptr, &interval);
    }
}

// Starts the program in a child of its own, with the signal mask `mask`.
pid_t startChild(char** program, bool quiet, const sigset_t& mask) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::sigprocmask(SIG_SETMASK, &mask, nullptr);
        if (quiet) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::execvp(program[0], program);
        std::perror("measure: exec");
        ::_exit(127);
    }
    return child;
}

}  // namespace

int main(int argc, char** argv) {
    bool quiet = false;
    bool treeMemory = false;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--quiet") == 0) {
            quiet = true;
        } else if (std::strcmp(argv[first], "--tree-memory") == 0) {
            treeMemory = true;
        } else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr,
                     "usage: measure [--quiet] [--tree-memory] -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }

    // SIGCHLD stays pending for sigtimedwait() while the tree is looked at.
    sigset_t childSignal;
    sigset_t before;
    ::sigemptyset(&childSignal);
    ::sigaddset(&childSignal, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, nullptr, &before);  // the mask as it is, for the child
    if (treeMemory) {
        ::sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = startChild(argv + first, quiet, before);
    if (child < 0) {
        std::perror("measure: fork");
        return 2;
    }
    int status = 0;
    TreeMemory memory;
    if (treeMemory) {
        status = waitLooking(child, childSignal, &memory);
    } else {
        while (::waitpid(child, &status, 0) < 0) {
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("seconds=%.4f cpu=%.4f peak_kb=%ld %sstatus=%d\n", seconds, cpu, usage.ru_maxrss,
                treeMemory ? memory.fields().c_str() : "", code);
    return 0;
}
