// The layer rules on small trees: which includes go up the order, and how
// the README states the order.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layer_rules.h"
#include "temp_dir.h"

namespace {

// Writes a file of the tree, its folders made as needed.
void Put(const TempDir& tree, const std::string& path, const std::string& text) {
    // Makes the parent folders first, since a tree path can lie several folders deep.
    // create_directories accepts folders that already exist, so several files can go into one
    // folder.
    std::filesystem::create_directories((tree.path() / path).parent_path());
    tree.Write(path, text);
}

// The position in this list is the layer number, lowest first. system/platform (0) lies inside
// system (2) with vfs between them, so a nested folder can rank apart from its parent.
const std::vector<std::string> kOrder = {"system/platform", "vfs", "system", "scene"};

TEST(LayerOrder, ComesFromTheNumberedLinesOfTheLayersSection) {
    const std::string readme =
        "# Engine\n\n1. `app/` not a layer: another section\n\n## Layers\n\nLowest first.\n\n"
        "1. `system/platform/`: the operating system.\n2. `vfs/`: files.\n- `tools/` a bullet, not a layer\n"
        "3. `loaders/lwo/`: objects.\n\n## Tools\n\n4. `tools/`: after the section\n";
    // Only numbered lines between the Layers heading and the next heading count. The app/ and
    // tools/ lines are therefore left out, and loaders/lwo comes third, its closing slash dropped.
    const auto order = layers::ReadOrder(readme);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(*order, (std::vector<std::string>{"system/platform", "vfs", "loaders/lwo"}));
    // No Layers section and a section without numbered lines both give nothing, not an empty
    // order.
    EXPECT_FALSE(layers::ReadOrder("# Engine\n\n## Usage\n1. `vfs/` x\n").has_value());
    EXPECT_FALSE(layers::ReadOrder("## Layers\n\nnone yet\n").has_value());
}

TEST(LayerOrder, APathBelongsToTheLongestFolderItLiesIn) {
    // The expected layer is an index into kOrder, or -1 for a path in none of its folders.
    // scenery/x.h starts with the letters of scene but lies in another folder, so whole folder
    // names must match.
    const struct {
        const char* path;
        int layer;
    } cases[] = {
        {"system/platform/platform.h", 0}, {"system/system.h", 2}, {"system/log/debug_system.h", 2},
        {"vfs/file_system.h", 1},          {"scene/scene.h", 3},   {"scenery/x.h", -1},
        {"app/globals.h", -1},             {"platform.h", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(layers::LayerOf(c.path, kOrder), c.layer) << c.path;
}

TEST(LayerIncludes, OnlyIncludesUpTheOrderOrIntoProgramsAreReported) {
    TempDir tree;
    Put(tree, "system/platform/platform.h", "#include <SDL.h>\n#include \"system/system.h\"\n");
    Put(tree, "vfs/file_system.h", "#pragma once\n#include \"system/platform/platform.h\"\n#include \"local.h\"\n");
    // Spaces before and after the # must not hide the include of a higher layer.
    Put(tree, "vfs/file_system.cpp", "#include \"vfs/file_system.h\"\n  #  include \"scene/scene.h\"\n");
    Put(tree, "system/system.h", "#include \"vfs/file_system.h\"\n#include \"app/globals.h\"\n");
    Put(tree, "scene/scene.cpp", "#include \"system/system.h\"\n#include \"scene/scene.h\"\n");
    // A text file is not searched, so this include of tools/ stays out of the result.
    Put(tree, "scene/notes.txt", "#include \"tools/x.h\"\n");
    Put(tree, "app/globals.cpp", "#include \"scene/scene.h\"\n");  // programs may use every layer

    std::vector<std::string> found;
    // Turns each violation into file:line plus the included path. The vectors are compared whole,
    // so the order of the reports counts too: by path, not by the order of writing.
    for (const auto& v : layers::FindIncludeViolations(tree.path(), kOrder))
        found.push_back(v.file + ":" + std::to_string(v.line) + " " + v.included);
    EXPECT_EQ(found, (std::vector<std::string>{
                         "system/platform/platform.h:2 system/system.h",
                         "system/system.h:2 app/globals.h",
                         "vfs/file_system.cpp:2 scene/scene.h",
                     }));
}

TEST(LayerSymbols, AnUnreadableLibraryIsAFailureNotAPass) {
    bool ok = true;
    // Neither the path that does not exist nor the empty one can be read. ok starts as true, so
    // the call itself has to clear it, and an empty list alone does not mean a pass.
    const auto violations = layers::FindSymbolViolations({"vfs", "scene"}, {"/nonexistent/libvfs.a", ""}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(violations.empty());
}

}  // namespace
