#pragma once
// A built tool started as a child process with arguments, its standard
// output and error kept together in a file for inspection.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class ToolProcess {
public:
    // Starts `program` with `arguments` (argv[1..]) in `workingDir`; the
    // output goes to workingDir/tool-output.txt. `unset`: environment
    // variables the child does not get.
    ToolProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& workingDir, const std::vector<std::string>& unset = {});
    ~ToolProcess();  // kills the child if it is still running
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // Waits up to timeoutMs; true when the child ended, with its exit code
    // (128 + signal number when a signal ended it).
    bool WaitForExit(int timeoutMs, int* exitCode);
    std::string Output() const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = 0;
    std::filesystem::path outputFile_;
};

struct ToolResult {
    bool ended = false;  // false: killed after the timeout
    int exitCode = -1;
    std::string output;
};

// Runs the tool to its end (at most timeoutMs).
ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingDir, int timeoutMs = 120000,
                   const std::vector<std::string>& unset = {});
