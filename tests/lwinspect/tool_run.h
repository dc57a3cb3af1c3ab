#pragma once
// Runs the built lwinspect with arguments in a working directory and keeps
// its exit code and its two output streams apart.

#include <filesystem>
#include <string>
#include <vector>

// Exit code of the child when a sanitizer reports a finding.
constexpr int kSanitizerExitCode = 86;

struct ToolRun {
    int exitCode = -1;   // 128 + signal number when a signal ended it
    std::string out;     // standard output
    std::string err;     // standard error
};

// A child that has not ended after a generous grace period is killed and
// reported with exit code -1, so a hanging tool fails the test instead of
// stalling it.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::filesystem::path& workingDir);
