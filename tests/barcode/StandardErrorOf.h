#pragma once

#include <functional>
#include <string>

// Runs work with this process's standard error (file descriptor 2) pointed at a file of
// the test's own, and returns what was written there meanwhile. Whatever other threads
// write meanwhile lands in the file too: use it around calls whose threads all belong
// to the test.
std::string StandardErrorOf(const std::function<void()> &work);
