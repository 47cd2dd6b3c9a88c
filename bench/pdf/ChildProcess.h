#pragma once

#include <string>
#include <vector>

// Runs a program (no shell) and reports what a benchmark compares: exit status, wall
// time, peak resident memory and standard output.
struct ChildRun
{
    int exitCode = -1;
    double seconds = 0;
    long peakKilobytes = 0;
    std::string out;
};

ChildRun RunChild(const std::vector<std::string> &argv);
