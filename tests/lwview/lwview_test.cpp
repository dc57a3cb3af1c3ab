// lwview run as a program: frames rendered offscreen into PNG files, and
// the ways it refuses to run.

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lwview/options.h"
#include "temp_dir.h"
#include "tool_process.h"
#include "tpf/writer.h"
#include "viewer_scene.h"

namespace {

namespace fs = std::filesystem;

// One decoded image with three bytes per pixel in the order red, green, blue, so a 96x64 picture
// has 18432 bytes. The counting methods step through it in threes and rely on that layout.
struct Picture {
    int width = 0;
    int height = 0;
    unsigned bits = 0;
    std::vector<uint8_t> rgb;  // row 0 at the top

    // The three components are joined with a bitwise or, so a pixel counts as soon as one of them
    // is above zero, however dark it is.
    int NonBlack() const {
        int count = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) count += (rgb[i] | rgb[i + 1] | rgb[i + 2]) != 0;
        return count;
    }
    // Red must exceed 40 and also twice the sum of the other two. (100, 20, 20) counts because 100
    // > 80; (100, 30, 30) does not because 100 < 120.
    int RedDominant() const {
        int count = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) count += rgb[i] > 40 && rgb[i] > 2 * (rgb[i + 1] + rgb[i + 2]);
        return count;
    }
};

// Decodes a PNG with FreeImage; width 0 when it cannot.
Picture ReadPng(const fs::path& path) {
    Picture picture;
    FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT);
    if (!bitmap) return picture;
    picture.width = static_cast<int>(FreeImage_GetWidth(bitmap));
    picture.height = static_cast<int>(FreeImage_GetHeight(bitmap));
    // Taken before the conversion below, so that it is the depth of the decoded file. The
    // converted bitmap would report 24 for any file.
    picture.bits = FreeImage_GetBPP(bitmap);
    // The conversion returns a new bitmap, so there are two to unload. If it fails the loop is
    // skipped, and the picture has a size but no pixels.
    FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
    for (int y = 0; rgb && y < picture.height; ++y) {
        // FreeImage keeps the bottom row first. Counting down from the last scan line puts the top
        // row at the start of `rgb`.
        const BYTE* line = FreeImage_GetScanLine(rgb, picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x, line += 3) {
            // The order of bytes within a FreeImage pixel depends on the platform, so the
            // components are picked through its index constants.
            picture.rgb.push_back(line[FI_RGBA_RED]);
            picture.rgb.push_back(line[FI_RGBA_GREEN]);
            picture.rgb.push_back(line[FI_RGBA_BLUE]);
        }
    }
    if (rgb) FreeImage_Unload(rgb);
    FreeImage_Unload(bitmap);
    return picture;
}

// A directory that does not exist gives an empty set; the iterator would throw on it. The refusal
// tests need this, since a refused run may never make its output directory. The set also makes
// comparisons independent of the order in which the directory lists its files.
std::set<std::string> FilesIn(const fs::path& directory) {
    std::set<std::string> names;
    if (!fs::is_directory(directory)) return names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

// Gives every test its own temporary directory with a scene and its object under source. The out
// directory is only named here and not made: lwview has to create it, and whatever turns up in it
// was written by the run.
class LwviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(source());
        temp.Write("source/cube.lwo", RedCube());
        temp.Write("source/cube.lws", CubeScene());
    }
    fs::path source() const { return temp.path() / "source"; }
    fs::path out() const { return temp.path() / "out"; }
    ToolResult Lwview(std::vector<std::string> arguments) { return RunTool(LWVIEW_EXE, arguments, temp.path()); }

    TempDir temp;
};

TEST_F(LwviewTest, RendersTheRequestedFramesIntoPngsOfTheRequestedSize) {
    const ToolResult run =
        Lwview({"cube.lws", "--dir", source().string(), "--frames", "2:5", "--png", out().string(), "--size", "96x64"});
    // Checked first because the exit code means something only if the process ended by itself.
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("cube.lws: reader result true"), std::string::npos) << run.output;
    // Both ends of 2:5 are included, which makes four files, and the whole set is compared so that
    // an extra file fails too.
    EXPECT_EQ(FilesIn(out()),
              (std::set<std::string>{"frame_0002.png", "frame_0003.png", "frame_0004.png", "frame_0005.png"}));

    std::vector<Picture> frames;
    for (int frame = 2; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        // Three zeros and one digit match the four-digit file names only while the frames stay
        // below 10.
        frames.push_back(ReadPng(out() / ("frame_000" + std::to_string(frame) + ".png")));
        const Picture& picture = frames.back();
        ASSERT_EQ(picture.width, 96);
        ASSERT_EQ(picture.height, 64);
        EXPECT_EQ(picture.bits, 24u);
        // The red cube fills a good part of the middle; the corners stay black.
        EXPECT_GT(picture.NonBlack(), 96 * 64 / 20);
        // Of 6144 pixels more than 307 must be clearly red, and the next line keeps the lit ones
        // under 3072. A blank picture fails here and a filled one fails there.
        EXPECT_GT(picture.RedDominant(), 96 * 64 / 20);
        EXPECT_LT(picture.NonBlack(), 96 * 64 / 2);
        // The first three bytes are the pixel in the top left corner.
        EXPECT_EQ(picture.rgb[0] | picture.rgb[1] | picture.rgb[2], 0);
    }
    // The cube turns: each frame differs from the one before.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i].rgb, frames[i - 1].rgb) << i;
}

TEST_F(LwviewTest, ADataFileGivesTheSamePicturesAsTheDirectory) {
    // Makes a data file entry with the same bytes that SetUp wrote to the directory: the object
    // for cube.lwo and the scene text for the other name. Empty content is the sign that the text
    // is still to be filled in.
    auto entry = [&](const char* name) {
        tpf::Entry e;
        e.name = name;
        e.content = name == std::string("cube.lwo") ? RedCube() : std::vector<uint8_t>();
        if (e.content.empty()) {
            const std::string text = CubeScene();
            e.content.assign(text.begin(), text.end());
        }
        return e;
    };
    temp.Write("A.DAT", tpf::Build({entry("cube.lws"), entry("cube.lwo")}).bytes);

    // 7:7 asks for a single frame. The two runs get separate directories because both write
    // frame_0007.png.
    const ToolResult fromDirectory =
        Lwview({"cube.lws", "--dir", source().string(), "--frames", "7:7", "--png", (out() / "dir").string()});
    const ToolResult fromDataFile = Lwview(
        {"cube.lws", "--dat", (temp.path() / "A.DAT").string(), "--frames", "7:7", "--png", (out() / "dat").string()});
    ASSERT_EQ(fromDirectory.exitCode, 0) << fromDirectory.output;
    ASSERT_EQ(fromDataFile.exitCode, 0) << fromDataFile.output;
    const Picture a = ReadPng(out() / "dir" / "frame_0007.png");
    const Picture b = ReadPng(out() / "dat" / "frame_0007.png");
    // Without --size the pictures have the demo's screen size.
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    // At least 15360 red pixels in the first picture. Without this the comparison below would also
    // pass for two files that could not be decoded, since their pixel lists would both be empty.
    EXPECT_GT(a.RedDominant(), 640 * 480 / 20);
    EXPECT_EQ(a.rgb, b.rgb);
}

// One command line that lwview has to turn down. Exit code 2 stands for arguments that make no
// sense, code 1 for sensible ones that fail on the files or directories they name. `message` need
// only occur somewhere in the output. `name` becomes part of the test's name, so it must be unique
// and hold only characters that GoogleTest accepts there.
struct Refusal {
    const char* name;
    std::vector<std::string> arguments;  // $SRC, $OUT and $TEMP are replaced
    int exitCode;
    const char* message;
};

// Some rows sit right at a limit. 65536 is one above the largest port, "64x48x" starts with a
// valid size but has text left over, and "-1:2" starts with a dash yet is still taken as the value
// of --frames and turned down for its content.
const Refusal kRefusals[] = {
    {"MissingScene",
     {"nothere.lws", "--dir", "$SRC", "--frames", "0:1", "--png", "$OUT"},
     1,
     "nothere.lws: no such file in"},
    {"MissingDirectory",
     {"cube.lws", "--dir", "$TEMP/nodir", "--frames", "0:1", "--png", "$OUT"},
     1,
     "no such directory"},
    {"MissingDataFile",
     {"cube.lws", "--dat", "$TEMP/none.dat", "--frames", "0:1", "--png", "$OUT"},
     1,
     "no such data file"},
    {"NotASceneFile",
     {"cube.lwo", "--dir", "$SRC", "--frames", "0:1", "--png", "$OUT"},
     1,
     "cube.lwo: reader result false"},
    {"OutputIsAFile",
     {"cube.lws", "--dir", "$SRC", "--frames", "0:1", "--png", "$SRC/cube.lwo"},
     1,
     "cannot make the output directory"},
    {"NoSource", {"cube.lws", "--frames", "0:1", "--png", "$OUT"}, 2, "--dir DIR or --dat"},
    {"BothSources", {"cube.lws", "--dir", "$SRC", "--dat", "x.dat"}, 2, "not both"},
    {"NoScene", {"--dir", "$SRC"}, 2, "no scene given"},
    {"FramesBackwards", {"cube.lws", "--dir", "$SRC", "--frames", "4:2", "--png", "$OUT"}, 2, "comes after"},
    {"FramesNotNumbers", {"cube.lws", "--dir", "$SRC", "--frames", "1:x", "--png", "$OUT"}, 2, "--frames wants A:B"},
    {"FramesNegative", {"cube.lws", "--dir", "$SRC", "--frames", "-1:2", "--png", "$OUT"}, 2, "--frames wants A:B"},
    {"FramesWithoutPng", {"cube.lws", "--dir", "$SRC", "--frames", "1:2"}, 2, "--frames needs --png"},
    {"PngWithoutFrames", {"cube.lws", "--dir", "$SRC", "--png", "$OUT"}, 2, "--png needs --frames"},
    {"SizeZero",
     {"cube.lws", "--dir", "$SRC", "--frames", "0:0", "--png", "$OUT", "--size", "0x10"},
     2,
     "--size wants WxH"},
    {"SizeTrailing",
     {"cube.lws", "--dir", "$SRC", "--frames", "0:0", "--png", "$OUT", "--size", "64x48x"},
     2,
     "--size wants WxH"},
    {"SizeTooLarge",
     {"cube.lws", "--dir", "$SRC", "--frames", "0:0", "--png", "$OUT", "--size", "100000x10"},
     2,
     "--size wants WxH"},
    {"ValueMissing", {"cube.lws", "--dir"}, 2, "--dir needs a value"},
    {"WatchWithPictures", {"cube.lws", "--dir", "$SRC", "--frames", "0:1", "--png", "$OUT", "--watch"}, 2,
     "--watch plays in a window"},
    {"WatchTwice", {"cube.lws", "--dir", "$SRC", "--watch", "--watch"}, 2, "--watch given twice"},
    {"UnknownOption", {"cube.lws", "--dir", "$SRC", "--fast"}, 2, "unknown option --fast"},
    {"TwoScenes", {"a.lws", "b.lws", "--dir", "$SRC"}, 2, "more than one scene"},
    {"SyncWithPictures", {"cube.lws", "--dir", "$SRC", "--frames", "0:1", "--png", "$OUT", "--sync"}, 2,
     "--sync plays in a window"},
    {"MusicWithPictures", {"cube.lws", "--dir", "$SRC", "--frames", "0:1", "--png", "$OUT", "--music", "m.it"}, 2,
     "--music plays in a window"},
    {"MusicWithoutFile", {"cube.lws", "--dir", "$SRC", "--music"}, 2, "--music needs a module file"},
    {"SyncTwice", {"cube.lws", "--dir", "$SRC", "--sync", "--sync"}, 2, "--sync given twice"},
    {"SyncPortZero", {"cube.lws", "--dir", "$SRC", "--sync", "localhost:0"}, 2, "port must be a whole number"},
    {"SyncPortTooLarge", {"--sync", "host:65536", "cube.lws", "--dir", "$SRC"}, 2, "port must be a whole number"},
    {"SyncNoHost", {"cube.lws", "--dir", "$SRC", "--sync", ":1338"}, 2, "no host before the port"},
    {"SyncOpenBracket", {"cube.lws", "--dir", "$SRC", "--sync", "[::1"}, 2, "closing bracket"},
};

// GoogleTest finds this by argument lookup and prints the name of a failing row instead of its raw
// bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// Joins the fixture, with its directory and files, to the parameter interface that supplies
// GetParam.
class LwviewRefusals : public LwviewTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LwviewRefusals, ExitWithAClearMessageAndWriteNothing) {
    // A copy, because the parameter is const and the placeholders are replaced in place.
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        // $SRC and $TEMP may be followed by a path, so only the front is compared and cut off, 4
        // and 5 characters long: "$SRC/cube.lwo" becomes the source directory plus "/cube.lwo".
        // $OUT stands for a whole argument.
        if (argument.rfind("$SRC", 0) == 0) {
            argument = source().string() + argument.substr(4);
        } else if (argument == "$OUT") {
            argument = out().string();
        } else if (argument.rfind("$TEMP", 0) == 0) {
            argument = temp.path().string() + argument.substr(5);
        }
    }
    const ToolResult run = Lwview(arguments);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output;
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    // Wrong arguments also bring up the usage text. The failures with code 1 are not checked for
    // it.
    if (GetParam().exitCode == 2) {
        EXPECT_NE(run.output.find("usage: lwview"), std::string::npos);
    }
    // Normally the set is empty and the body never runs; otherwise each file left behind is
    // reported by name.
    for (const std::string& name : FilesIn(out())) ADD_FAILURE() << "wrote " << name;
}

INSTANTIATE_TEST_SUITE_P(Arguments, LwviewRefusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(LwviewTest, WithoutADisplayTheWindowIsRefusedAtOnce) {
    // Without --frames and --png the viewer plays in a window. The variables listed at the end are
    // those through which SDL and the window systems find a display, and the test depends on the
    // child process not having them.
    const ToolResult run = RunTool(LWVIEW_EXE, {"cube.lws", "--dir", source().string()}, temp.path(), 30000,
                                   {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    ASSERT_TRUE(run.ended) << "still playing, unseen";
    // Code 1 and not 2: the arguments are in order and only the display is missing.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
}

TEST(LwviewOptions, ReadEveryValue) {
    // Options may come in any order, and the scene is the one argument that belongs to no option,
    // here in the middle. The count of 10 passed below includes the program name.
    const char* argv[] = {"lwview", "--size", "320x200", "--dat",    "A.DAT",
                          "B1.LWS", "--png",  "pics",    "--frames", "7:12"};
    lwview::Options options;
    std::string error;
    ASSERT_TRUE(lwview::ParseOptions(10, argv, &options, &error)) << error;
    EXPECT_EQ(options.scene, "B1.LWS");
    EXPECT_TRUE(options.fromDataFile);
    EXPECT_EQ(options.source, "A.DAT");
    EXPECT_TRUE(options.pictures);
    EXPECT_EQ(options.firstFrame, 7);
    EXPECT_EQ(options.lastFrame, 12);
    EXPECT_EQ(options.outputDirectory, "pics");
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 200);

    const char* window[] = {"lwview", "scene.lws", "--dir", "content"};
    // Parses into the same Options that still hold the values from above. The checks that follow
    // thus also show that ParseOptions goes back to its defaults: 320x200 becomes 640x480 again,
    // and both flags return to false.
    ASSERT_TRUE(lwview::ParseOptions(4, window, &options, &error)) << error;
    EXPECT_FALSE(options.pictures);
    EXPECT_FALSE(options.fromDataFile);
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_FALSE(options.sync);
    EXPECT_TRUE(options.music.empty());
}

// --sync takes an address when the next argument is one: not an option, not
// the scene.
TEST(LwviewOptions, SyncAddressIsOptional) {
    struct Case {
        std::vector<const char*> argv;
        std::string scene, host;
        uint16_t port;
    };
    const Case cases[] = {
        {{"lwview", "a.lws", "--dir", "d", "--sync"}, "a.lws", "127.0.0.1", 1338},
        {{"lwview", "--sync", "a.lws", "--dir", "d"}, "a.lws", "127.0.0.1", 1338},
        {{"lwview", "--sync", "A.LWS", "--dir", "d"}, "A.LWS", "127.0.0.1", 1338},
        {{"lwview", "--sync", "--dir", "d", "a.lws"}, "a.lws", "127.0.0.1", 1338},
        {{"lwview", "--sync", "editor.local", "a.lws", "--dir", "d"}, "a.lws", "editor.local", 1338},
        {{"lwview", "a.lws", "--sync", "10.0.0.2:4000", "--dir", "d"}, "a.lws", "10.0.0.2", 4000},
        {{"lwview", "a.lws", "--sync", "[::1]:1339", "--dir", "d"}, "a.lws", "::1", 1339},
        {{"lwview", "a.lws", "--sync", "::1", "--dir", "d"}, "a.lws", "::1", 1338},
    };
    for (const Case& c : cases) {
        lwview::Options options;
        std::string error;
        ASSERT_TRUE(lwview::ParseOptions(static_cast<int>(c.argv.size()), c.argv.data(), &options, &error)) << error;
        EXPECT_TRUE(options.sync);
        EXPECT_EQ(options.scene, c.scene);
        EXPECT_EQ(options.syncHost, c.host);
        EXPECT_EQ(options.syncPort, c.port);
    }
    const char* music[] = {"lwview", "a.lws", "--dir", "d", "--music", "song.it"};
    lwview::Options options;
    std::string error;
    ASSERT_TRUE(lwview::ParseOptions(6, music, &options, &error)) << error;
    EXPECT_EQ(options.music, "song.it");
    // Giving a music file does not turn on --sync.
    EXPECT_FALSE(options.sync);
}

}  // namespace
