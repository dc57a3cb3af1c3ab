// tpf pack --prepare: the packed objects are the converted ones, and the
// engine's reader takes them straight from the data file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loaders/lwo/lwo_loader.h"
#include "scene/scene.h"
#include "system/system.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

namespace {

std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream in(std::string(ROROZ_FIXTURES) + "/lightwave/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Packs the fixtures with or without --prepare and reads each object from
// the data file; the number the reader accepted.
int AcceptedFromDataFile(bool prepare, std::string* output) {
    TempDir temp;
    temp.Write("quads_box.lwo", Fixture("quads_box.lwo"));
    temp.Write("hierarchy.lwo", Fixture("hierarchy.lwo"));
    temp.Write("notes.txt", std::string("not an object, left alone"));
    std::vector<std::string> arguments = {"pack"};
    if (prepare) arguments.push_back("--prepare");
    for (const char* name : {"A.DAT", "quads_box.lwo", "hierarchy.lwo", "notes.txt"}) arguments.push_back(name);
    const ChildResult run = RunChild(TPF_EXE, arguments, temp.path(), 60000);
    *output = run.output;
    if (!run.ended || run.exitCode != 0) return -1;
    System system;
    FileSystem fileSystem{&system};
    if (!fileSystem.Mount(SourceKind::DataFile, (temp.path() / "A.DAT").c_str(), nullptr, 0)) return -1;
    int accepted = 0;
    for (const char* name : {"quads_box.lwo", "hierarchy.lwo"}) {
        MemoryFile* file = fileSystem.Open(name);
        if (!file) return -1;
        Scene scene;
        LwoLoader loader;
        accepted += loader.Load(file, &scene);
        scene.Destroy();
    }
    MemoryFile* notes = fileSystem.Open("notes.txt");
    if (!notes || notes->size != 25) return -1;
    fileSystem.Close();
    return accepted;
}

TEST(TpfPrepare, PackedObjectsAreTheConvertedOnes) {
    std::string output;
    EXPECT_EQ(AcceptedFromDataFile(false, &output), 0) << output;
    EXPECT_EQ(AcceptedFromDataFile(true, &output), 2) << output;
    EXPECT_NE(output.find("quads_box.lwo: prepared (6 polygons triangulated"), std::string::npos) << output;
}

TEST(TpfPrepare, AnObjectItCannotReadStopsThePack) {
    TempDir temp;
    temp.Write("broken.lwo", std::string("FORM...."));
    const ChildResult run = RunChild(TPF_EXE, {"pack", "--prepare", "A.DAT", "broken.lwo"}, temp.path(), 60000);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("broken.lwo:"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "A.DAT"));
}

}  // namespace
