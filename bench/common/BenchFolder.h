#pragma once

#include <QDir>

#include <functional>
#include <string>

// Runs a benchmark: makes the application object (unless the benchmark made one) and the folder the benchmark writes
// its inputs into (argv[1] when given, kept for profiling; else a temporary folder,
// removed afterwards), and returns what body returns, or 1 when argv[1] cannot be made.
int RunInBenchFolder(int argc, char **argv, const std::function<int(const QDir &folder)> &body);

// tervio-cli beside the benchmark, as a path for ChildProcess.
std::string CliPath();
