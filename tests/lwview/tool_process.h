/*
 * Aliases and a thin wrapper put the shared child-process helpers under the names these tests use.
 */
#pragma once
// The viewer started as a child process with arguments.

#include "tests/support/child_process.h"

using ToolProcess = ChildProcess;
using ToolResult = ChildResult;

// A caller that passes no timeout gets 120000 ms, two minutes.
inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& arguments,
                          const std::filesystem::path& workingDir, int timeoutMs = 120000,
                          const std::vector<std::string>& unset = {}) {
    return RunChild(program, arguments, workingDir, timeoutMs, unset);
}
