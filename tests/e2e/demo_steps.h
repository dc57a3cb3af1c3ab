#pragma once
// The traced demo's step lines ("demo: STEP" on standard error), read back
// from a run's output, and the steps of a whole run in order. A quit skips
// loops, never steps, so every run prints all of them.

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> TraceLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("demo: ", 0) == 0) lines.push_back(line.substr(6));
    return lines;
}

inline const std::vector<std::string>& DemoSteps() {
    static const std::vector<std::string> steps = {
        "loading",
        "title",
        "flicker until order 3",
        "flicker until order 5",
        "cube scene until order 6",
        "flicker until order 8",
        "flicker until order 10",
        "scene B1",
        "music restarted at order 11",
        "flicker until order 12",
        "flicker until order 13",
        "cube scene until order 14",
        "scene B3",
        "music restarted at order 11",
        "flicker until order 12",
        "flicker until order 13",
        "scene B5",
        "music restarted at order 11",
        "credits",
        "end",
    };
    return steps;
}
