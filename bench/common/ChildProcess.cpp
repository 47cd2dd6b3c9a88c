/*
 * Launches programs and measures them from outside: standard output comes through a pipe,
 * processor times and peak memory from the kernel when the child is reaped. MedianRuns uses
 * RunChild for warm-up and timed runs alike, and since RunChild waits for its child, the runs do
 * not overlap. A program that cannot be started keeps the exit code -1.
 */
#include "ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

ChildRun RunChild(const std::vector<std::string> &argv)
{
    ChildRun run;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate loses close-on-exec, so the child keeps its standard output while both
    // original pipe ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the read loop below would never see end of file.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }
    char buffer[4096];
    ssize_t n;
    // Reading comes before wait4, as a child with much output would block on a full pipe and not
    // exit.
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    run.userSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6;
    run.systemSeconds = double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    return run;
}

std::vector<ChildRun> MedianRuns(const std::vector<std::vector<std::string>> &programs, int runs)
{
    for (const auto &argv : programs)
        RunChild(argv);
    std::vector<std::vector<ChildRun>> all(programs.size());
    for (int i = 0; i < runs; ++i)
        for (size_t p = 0; p < programs.size(); ++p)
            all[p].push_back(RunChild(programs[p]));
    std::vector<ChildRun> medians;
    for (auto &list : all) {
        std::sort(list.begin(), list.end(), [](const ChildRun &a, const ChildRun &b) { return a.seconds < b.seconds; });
        // With 4 runs this takes index 2, the slower of the middle two; with none, the exit code
        // stays -1.
        ChildRun median = list.empty() ? ChildRun{} : list[list.size() / 2];
        // A run that failed makes the program's figure a failure.
        for (const ChildRun &run : list)
            if (run.exitCode != 0 && median.exitCode == 0)
                median.exitCode = run.exitCode;
        medians.push_back(median);
    }
    return medians;
}
