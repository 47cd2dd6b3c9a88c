// Start-up time: from starting the process to the first paint of its main window, for
// the program and for a minimal Qt Widgets program that shows one window, taking turns
// on the same X display. The display is a private Xvfb at 1920 x 1080 started here;
// the program runs with a fresh home folder (settings and save folders made on the first
// run, as a new user's) and the demo camera and card feed unset. Each run ends with
// SIGTERM once the paint has been reported.
// Last line: RESULT startup ratio=<program median / minimal median>.
#include "common/BenchStats.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int kRuns = 15;
constexpr int kReportFd = 3;
constexpr int kPaintTimeoutMs = 30000;

std::string ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// Starts Xvfb on a free display; returns its pid and sets DISPLAY, or -1. The server
// keeps running between clients (-noreset): resetting after each run, it refused the
// next program's connection when that came while it was still resetting.
pid_t StartXvfb()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 5);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char *argv[] = {"Xvfb", "-displayfd", "5", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset", nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (spawned != 0 || number.empty()) {
        if (spawned == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

// Seconds from spawning the program to its first-paint byte, or a negative number when
// it did not paint.
double TimeToFirstPaint(const std::string &program)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], kReportFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    double seconds = -1;
    if (spawned == 0) {
        pollfd wait{fds[0], POLLIN, 0};
        char byte;
        if (poll(&wait, 1, kPaintTimeoutMs) == 1 && read(fds[0], &byte, 1) == 1)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return seconds;
}

} // namespace

int main()
{
    const std::string folder = ProgramFolder();
    const std::string programs[] = {folder + "/tervio", folder + "/bench_startup_minimal"};
    for (const std::string &program : programs) {
        if (access(program.c_str(), X_OK) != 0) {
            std::fprintf(stderr, "startup: %s is missing; build the tervio and bench_startup_minimal targets\n",
                program.c_str());
            return 1;
        }
    }
    char home[] = "/tmp/tervio-startup-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("startup: mkdtemp");
        return 1;
    }
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("TERVIO_CAMERA_SOURCE");
    unsetenv("TERVIO_CARD_FEED");
    unsetenv("QT_QPA_PLATFORM");
    setenv("TERVIO_FIRST_PAINT_FD", std::to_string(kReportFd).c_str(), 1);
    const pid_t xvfb = StartXvfb();
    if (xvfb < 0) {
        std::fprintf(stderr, "startup: Xvfb could not be started (Debian package xvfb)\n");
        std::filesystem::remove_all(home);
        return 1;
    }

    std::vector<double> times[2];
    bool failed = false;
    for (int run = -1; run < kRuns && !failed; ++run) { // run -1 warms the page cache
        for (int p = 0; p < 2; ++p) {
            const double seconds = TimeToFirstPaint(programs[p]);
            if (seconds < 0) {
                std::fprintf(stderr, "startup: %s did not paint a window\n", programs[p].c_str());
                failed = true;
                break;
            }
            if (run >= 0)
                times[p].push_back(seconds);
        }
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::filesystem::remove_all(home);
    if (failed)
        return 1;

    const double program = Median(times[0]);
    const double minimal = Median(times[1]);
    std::printf("tervio    median %.1f ms (min %.1f)\n", program * 1000, *std::min_element(times[0].begin(), times[0].end()) * 1000);
    std::printf("minimal   median %.1f ms (min %.1f)\n", minimal * 1000, *std::min_element(times[1].begin(), times[1].end()) * 1000);
    std::printf("RESULT startup ratio=%.2f\n", program / minimal);
    return 0;
}
