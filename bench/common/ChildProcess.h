#pragma once

#include <string>
#include <vector>

// Runs a program (no shell) and reports what a benchmark compares: exit status, wall
// time, the processor time it used in user space and in the kernel, peak resident
// memory and standard output.
struct ChildRun
{
    int exitCode = -1;
    double seconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    long peakKilobytes = 0;
    std::string out;
};

ChildRun RunChild(const std::vector<std::string> &argv);

// Runs each program `runs` times, taking turns (a, b, a, b, ...) after one untimed run
// of each that warms the page cache, and returns for each the run of median wall time.
// Taking turns spreads any load from elsewhere on the machine over both.
std::vector<ChildRun> MedianRuns(const std::vector<std::vector<std::string>> &programs, int runs);
