// Runs a command as a child process and reports its wall time and peak
// resident memory (from the kernel's accounting of that child).
#pragma once

#include <string>
#include <vector>

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

ChildRun runChild(const std::vector<std::string>& argv);
