// The generated data file: what the tool writes, what the engine's file
// system finds in it, and what the two variants share.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "app/demo_files.h"
#include "content/scenes.h"
#include "content_test_support.h"
#include "message_box_recorder.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace {

int RunTool(const std::string& arguments) {
    const std::string command = std::string(MAKE_DEMO_DATA) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MakeDemoData, WritesADataFileTheEngineMountsWithEveryFileTheScriptOpens) {
    TempDir directory;
    const std::filesystem::path out = directory.path() / demo::kDataFile;
    ASSERT_EQ(RunTool(out.string() + " --fast"), 0);

    MessageBoxRecorder boxes;
    System system;
    FileSystem files(&system);
    ASSERT_TRUE(files.Mount(SourceKind::DataFile, out.c_str(), nullptr, 0));
    for (const std::string& name : contenttest::ScriptFiles()) {
        MemoryFile* file = files.Open(name.c_str());
        ASSERT_NE(file, nullptr) << name;
        EXPECT_TRUE(file->present) << name;
        EXPECT_GT(file->size, 0u) << name;
        // The bytes are the generator's.
        const content::NamedFile* made = contenttest::Find(contenttest::FastFiles(), name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(file->size, made->bytes.size()) << name;
    }
    EXPECT_TRUE(boxes.boxes().empty());
    files.Close();
}

TEST(MakeDemoData, RefusesArgumentsItDoesNotKnow) {
    for (const char* arguments : {"", "--fast", "a.dat b.dat", "a.dat --slow", "a.dat --dir"})
        EXPECT_EQ(RunTool(arguments), 2) << "arguments: " << arguments;
}

TEST(DemoFiles, NoNameBeginsWithAnother) {
    // The file system and the texture cache both take the first name that
    // begins with the one asked for, letter case aside.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const auto& files = contenttest::FastFiles();
    for (const auto& a : files)
        for (const auto& b : files)
            if (&a != &b) {
                EXPECT_NE(lower(b.name).rfind(lower(a.name), 0), 0u) << b.name << " begins with " << a.name;
            }
}

TEST(DemoFiles, EveryObjectAndPictureOfTheScenesIsPackedOnce) {
    const auto& files = contenttest::FastFiles();
    for (const content::SceneContent& scene : content::DemoScenes()) {
        for (const content::NamedFile& object : scene.objects) {
            const content::NamedFile* packed = contenttest::Find(files, object.name);
            ASSERT_NE(packed, nullptr) << scene.name << ": " << object.name;
            EXPECT_EQ(packed->bytes, object.bytes);
        }
        for (const std::string& picture : scene.pictures)
            EXPECT_NE(contenttest::Find(files, picture), nullptr) << scene.name << ": " << picture;
    }
    for (const auto& a : files)
        EXPECT_EQ(std::count_if(files.begin(), files.end(), [&](const auto& b) { return b.name == a.name; }), 1)
            << a.name;
}

TEST(DemoFiles, TheFastVariantDiffersOnlyInTheModule) {
    const std::vector<content::NamedFile> full = content::DemoFiles(false);
    const auto& fast = contenttest::FastFiles();
    ASSERT_EQ(full.size(), fast.size());
    for (size_t i = 0; i < full.size(); ++i) {
        ASSERT_EQ(full[i].name, fast[i].name);
        if (full[i].name == demo::kMusicFile)
            EXPECT_NE(full[i].bytes, fast[i].bytes);
        else
            EXPECT_EQ(full[i].bytes, fast[i].bytes) << full[i].name;
    }
}

}  // namespace
