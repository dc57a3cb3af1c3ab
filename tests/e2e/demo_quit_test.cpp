// Quitting the demo at any moment: Escape or a close request, sent while the
// demo loads, in the title, in a flicker, in a cube scene, in B1, B3, B5 or
// in the credits. Each run starts the traced demo with the fast content,
// waits for the trace line of the chosen phase, waits a random moment into
// it and quits. Whatever the moment, the demo must run the rest of its
// script without the loops, end within 2 seconds with exit code 0, and no
// sanitizer may have complained.
//
// ROROZ_STRESS_RUNS sets the number of runs (default 8: one per kind of
// phase) and ROROZ_STRESS_SEED the generator's seed (default: a fresh one,
// printed so that a failing run can be repeated).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/demo_files.h"
#include "demo_process.h"
#include "demo_steps.h"
#include "tests/support/temp_dir.h"
#include "x11_session.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

const std::vector<std::pair<std::string, std::string>> DummySound = {{"SDL_AUDIODRIVER", "dummy"}};

const std::vector<std::string>& Script = DemoSteps();

// A kind of phase, the script lines that start one, and how long after such
// a line a quit may come and still fall inside the phase with the fast
// content (about half of its shortest length; the title about 3.4 s after a
// release build's load and less after a slow one's, flickers and cube scenes
// from 0.3 s, B scenes 6.9 s, credits 9.9 s).
struct PhaseKind {
    const char* name;
    std::vector<size_t> starts;  // indexes into Script
    int latestMs;
};

const std::vector<PhaseKind> Phases = {
    {"loading", {0}, 150},
    {"title", {1}, 800},
    {"flicker", {2, 3, 5, 6, 9, 10, 14, 15}, 120},
    {"cube scene", {4, 11}, 150},
    {"B1", {7}, 6000},
    {"B3", {12}, 6000},
    {"B5", {16}, 6000},
    {"credits", {18}, 8500},
};

enum class Quit { Escape, Close };

const char* NameOf(Quit quit) { return quit == Quit::Escape ? "Escape" : "close request"; }

// What a sanitizer writes when it finds something.
const char* const SanitizerMarks[] = {
    "WARNING: ThreadSanitizer",
    "ERROR: AddressSanitizer",
    "ERROR: LeakSanitizer",
    "runtime error:",
};


// A whole number from the environment, or `fallback` when unset.
uint64_t FromEnvironment(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || text[0] == '-') {
        ADD_FAILURE() << name << " must be a whole number, not \"" << text << "\"";
        return fallback;
    }
    return value;
}

int MillisecondsSince(Clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<Milliseconds>(Clock::now() - start).count());
}

// One planned quit: which phase, which start line of it, how long after that
// line, and how.
struct Plan {
    const PhaseKind* phase;
    size_t start;
    int delayMs;
    Quit quit;
};

std::string Describe(const Plan& plan) {
    std::ostringstream text;
    text << NameOf(plan.quit) << " " << plan.delayMs << " ms after \"" << Script[plan.start] << "\" (step "
         << plan.start << ", " << plan.phase->name << ")";
    return text.str();
}

// What one run of the demo did.
struct Outcome {
    bool started = false;       // the planned start line came and the window was there
    bool placed = false;        // the quit went out while the planned phase ran
    int quitToExitMs = -1;      // -1: the demo did not end
    int deadlineToExitMs = -1;  // from the quit, or from the end of loading for a quit during it
    int exitCode = -1;
    std::string output;
};

// Checks what every quit must give, whether or not it hit its phase; true
// when all held.
bool CheckOutcome(const Outcome& outcome) {
    bool ok = true;
    auto check = [&ok](bool holds) {
        ok &= holds;
        return holds;
    };
    EXPECT_TRUE(check(outcome.quitToExitMs >= 0)) << "the demo did not end within 20 s of the quit";
    EXPECT_TRUE(check(outcome.deadlineToExitMs <= 2000))
        << "ended " << outcome.quitToExitMs << " ms after the quit, " << outcome.deadlineToExitMs
        << " ms after it could react";
    EXPECT_TRUE(check(outcome.exitCode == 0)) << "exit code " << outcome.exitCode;
    for (const char* mark : SanitizerMarks)
        EXPECT_TRUE(check(outcome.output.find(mark) == std::string::npos)) << "found \"" << mark << "\"";
    EXPECT_TRUE(check(TraceLines(outcome.output) == Script))
        << "the steps between the loops must still run after a quit";
    if (!ok) std::cout << "output of the demo:\n" << outcome.output << std::endl;
    return ok;
}

class DemoQuit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x11.ok()) << "these tests need an X server (run under xvfb-run)";
        ASSERT_TRUE(std::filesystem::exists(FAST_DATA)) << FAST_DATA;
        std::filesystem::copy_file(FAST_DATA, dir.path() / demo::kDataFile);
    }

    // Starts the demo, quits it as planned and waits for its end.
    Outcome RunOnce(const Plan& plan) {
        Outcome outcome;
        // The last run's output must not be taken for this one's before the
        // child has opened its file.
        std::filesystem::remove(dir.path() / "demo-output.txt");
        DemoProcess demo(TRACED_EXE, dir.path(), DummySound);
        auto lines = [&] { return TraceLines(demo.Output()); };

        // Wait for the planned start line (5 ms polls keep short phases reachable).
        const auto started = Clock::now();
        unsigned long window = 0;
        for (;;) {
            const std::vector<std::string> seen = lines();
            if (window == 0 && !seen.empty()) window = x11.WaitForWindow("Roroz", 5000);
            if (seen.size() > plan.start) break;
            if (!demo.Running() || MillisecondsSince(started) > 120000) {
                demo.WaitForExit(5000, &outcome.exitCode);
                outcome.output = demo.Output();
                ADD_FAILURE() << "the demo never reached \"" << Script[plan.start] << "\"\n" << outcome.output;
                return outcome;
            }
            std::this_thread::sleep_for(Milliseconds(5));
        }
        if (window == 0) {
            ADD_FAILURE() << "no window titled Roroz\n" << demo.Output();
            return outcome;
        }
        outcome.started = true;
        std::this_thread::sleep_for(Milliseconds(plan.delayMs));

        // Still in the planned phase when the quit goes out? The demo prints
        // the next step line only when it leaves the phase.
        outcome.placed = lines().size() == plan.start + 1;
        const auto quitAt = Clock::now();
        if (plan.quit == Quit::Escape)
            x11.PressKey(window, "Escape");
        else
            x11.RequestClose(window);

        // Escape during loading does not interrupt it: the demo can react only
        // once the title step comes, so the 2 seconds start there.
        std::optional<Clock::time_point> loadingEnd;
        if (plan.start > 0) loadingEnd = quitAt;
        bool ended = false;
        while (!(ended = demo.WaitForExit(0, &outcome.exitCode)) && MillisecondsSince(quitAt) < 20000) {
            if (!loadingEnd && lines().size() > 1) loadingEnd = Clock::now();
            std::this_thread::sleep_for(Milliseconds(5));
        }
        if (ended) {
            outcome.quitToExitMs = MillisecondsSince(quitAt);
            const Clock::time_point from = std::max(quitAt, loadingEnd.value_or(quitAt));
            outcome.deadlineToExitMs = MillisecondsSince(from);
        }
        outcome.output = demo.Output();
        return outcome;
    }

    X11Session x11;
    TempDir dir;
};

TEST_F(DemoQuit, EndsPromptlyAndCleanlyWhateverTheMoment) {
    const uint64_t seed = FromEnvironment("ROROZ_STRESS_SEED", std::random_device{}());
    const uint64_t runs = FromEnvironment("ROROZ_STRESS_RUNS", 8);
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(runs, 1u) << "ROROZ_STRESS_RUNS must be at least 1";
    std::cout << "ROROZ_STRESS_SEED=" << seed << " ROROZ_STRESS_RUNS=" << runs << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);

    // Every kind of phase in turn from a random one, Escape and close request
    // alternating so that the two meet each phase on the second round.
    const size_t firstPhase = random() % Phases.size();
    const int firstQuit = static_cast<int>(random() % 2);

    int worstMs = -1;
    int failedRuns = 0;
    int missedMoments = 0;
    int phasesOverAtOnce = 0;
    for (uint64_t run = 0; run < runs; ++run) {
        const PhaseKind& phase = Phases[(firstPhase + run) % Phases.size()];
        const size_t round = run / Phases.size();
        const Quit quit = (run + round + firstQuit) % 2 == 0 ? Quit::Escape : Quit::Close;

        // A moment that came after its phase had ended (a slow start, a busy
        // machine) is drawn again; that quit must still have ended cleanly.
        // After a miss the next quit goes out as soon as the phase's line is
        // seen. A phase that is over even then ended at its first check (a
        // slow build can reach the title's last order while it loads): on
        // this build no quit can fall inside it, and the immediate quit,
        // which must end cleanly like any other, stands for it.
        bool placed = false;
        bool immediate = false;
        for (int attempt = 0; attempt < 2 && !placed; ++attempt) {
            const int delayMs = immediate ? 0 : static_cast<int>(random() % static_cast<uint64_t>(phase.latestMs));
            const Plan plan{&phase, phase.starts[random() % phase.starts.size()], delayMs, quit};
            SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed) + ": " + Describe(plan));
            const Outcome outcome = RunOnce(plan);
            if (!outcome.started) {
                ++failedRuns;
                break;
            }
            placed = outcome.placed;
            missedMoments += placed ? 0 : 1;
            std::cout << "run " << run << ": " << Describe(plan) << (placed ? "" : " [phase already over]")
                      << " -> exit code " << outcome.exitCode << " after " << outcome.quitToExitMs << " ms"
                      << std::endl;
            worstMs = std::max(worstMs, outcome.quitToExitMs < 0 ? 20000 : outcome.quitToExitMs);
            if (!CheckOutcome(outcome)) {
                ++failedRuns;
                break;
            }
            if (!placed && immediate) {
                ++phasesOverAtOnce;
                std::cout << "run " << run << ": the " << phase.name
                          << " ended at its first check; the immediate quit covers it" << std::endl;
                break;
            }
            immediate = !placed;
        }
    }
    std::cout << "runs " << runs << ", failed " << failedRuns << ", moments drawn again " << missedMoments
              << ", phases over at their first check " << phasesOverAtOnce
              << ", worst quit-to-exit " << worstMs << " ms, seed " << seed << std::endl;
}

}  // namespace
