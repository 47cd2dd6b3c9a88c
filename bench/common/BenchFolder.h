#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <string>

// The folder a benchmark writes its inputs into: argv[1] when given (kept, for
// profiling), else the temporary folder, removed at exit. False when argv[1] cannot be made.
bool OpenBenchFolder(int argc, char **argv, const QTemporaryDir &temporary, QDir &folder);

// tervio-cli beside the benchmark, as a path for ChildProcess.
std::string CliPath();
