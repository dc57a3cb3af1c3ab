#pragma once
// The real demo executable started as a child process in a working folder of
// the test's choice, with its output kept for inspection.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class DemoProcess {
public:
    // Starts `program` in `workingDir` with extra environment variables.
    DemoProcess(const std::string& program, const std::filesystem::path& workingDir,
                const std::vector<std::pair<std::string, std::string>>& environment);
    ~DemoProcess();  // kills the child if it is still running

    bool Running();
    // Waits up to timeoutMs; true when the child ended, with its exit code
    // (128 + signal number when a signal ended it).
    bool WaitForExit(int timeoutMs, int* exitCode);
    // Everything the child wrote to standard output and standard error.
    std::string Output() const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = 0;
    std::filesystem::path outputFile_;
};
