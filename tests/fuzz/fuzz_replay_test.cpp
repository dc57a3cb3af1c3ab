// Every committed seed and every regression input, run through its
// target's entry in the ordinary build (and so under the sanitizer build of
// the test script too). A regression file is an input that once crashed,
// hung or leaked; it stays here so the fix stays.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> FilesUnder(const fs::path& directory) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, SeedsRunCleanly) {
    const FuzzTarget& target = GetParam();
    const std::vector<fs::path> seeds = FilesUnder(fs::path(ROROZ_FUZZ_DIR) / "corpus" / target.name);
    // Every target ships seeds; an empty directory means the corpus was lost.
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << target.name;
    for (const fs::path& path : seeds) {
        SCOPED_TRACE(path.string());
        const std::vector<uint8_t> bytes = ReadAll(path);
        EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
    }
}

TEST_P(FuzzReplay, RegressionsRunCleanly) {
    const FuzzTarget& target = GetParam();
    for (const fs::path& path : FilesUnder(fs::path(ROROZ_FUZZ_DIR) / "regressions" / target.name)) {
        SCOPED_TRACE(path.string());
        const std::vector<uint8_t> bytes = ReadAll(path);
        EXPECT_EQ(target.entry(bytes.data(), bytes.size()), 0);
    }
}

TEST_P(FuzzReplay, EmptyAndTinyInputs) {
    const FuzzTarget& target = GetParam();
    const uint8_t bytes[4] = {0xFF, 0x00, 0x7F, 0x80};
    for (size_t size = 0; size <= sizeof bytes; ++size) EXPECT_EQ(target.entry(size ? bytes : nullptr, size), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kFuzzTargets, kFuzzTargets + kFuzzTargetCount),
                         [](const testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
