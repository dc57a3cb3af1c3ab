/*
 * Checks the log file on disk, with ROROZ_DEBUG_LOG choosing at compile time which of two tests
 * exists. Both open a log in a temporary folder, write to it and close it: without the macro Open
 * still succeeds but no file appears, with it each Write becomes a line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "system/log/debug_system.h"
#include "tests/support/temp_dir.h"

namespace {

#ifndef ROROZ_DEBUG_LOG
TEST(DebugLog, SwitchedOffOpensNothingAndWritesNothing) {
    TempDir dir;
    const auto path = dir.path() / "VEVE3.LOG";
    DebugSystem log;
    EXPECT_TRUE(log.Open(1, path.c_str(), nullptr));
    EXPECT_EQ(log.channels, 0u);
    log.Write(3, "SYSTEM(Init) - Initialized BASS!");
    log.Close();
    EXPECT_FALSE(std::filesystem::exists(path));
}
#else
TEST(DebugLog, SwitchedOnWritesFormattedLines) {
    TempDir dir;
    const auto path = dir.path() / "VEVE3.LOG";
    DebugSystem log;
    ASSERT_TRUE(log.Open(1, path.c_str(), nullptr));
    EXPECT_EQ(log.channels, 3u);
    log.Write(3, "SYSTEM(Init) - Initialized BASS!");
    log.Write(12, std::string(5000, 'x').c_str());
    log.Close();
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "[ 03 ] - SYSTEM(Init) - Initialized BASS!");
    // The limit counts the channel prefix too, so fewer than 4095 x's remain.
    EXPECT_EQ(second.size(), 4095u);
    EXPECT_EQ(second.rfind("[ 12 ] - xxx", 0), 0u);
}
#endif

}  // namespace
