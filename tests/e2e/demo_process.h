#pragma once
// The real demo executable started without arguments in a working folder of
// the test's choice, with its output kept for inspection.

#include "tests/support/child_process.h"

class DemoProcess : public ChildProcess {
public:
    DemoProcess(const std::string& program, const std::filesystem::path& workingDir, const Environment& environment)
        : ChildProcess(program, {}, workingDir, environment, {}, "demo-output.txt") {}
};
