#pragma once
// The command line of lwview.

#include <string>

namespace lwview {

inline constexpr const char* kUsage =
    "usage: lwview SCENE.lws (--dir DIR | --dat A.DAT) [--frames A:B --png OUTDIR | --watch] [--size WxH]\n"
    "  SCENE.lws       the scene's name inside the source\n"
    "  --dir DIR       serve the files of a directory\n"
    "  --dat A.DAT     serve the entries of a packed data file\n"
    "  --frames A:B    render engine frames A to B (inclusive) offscreen ...\n"
    "  --png OUTDIR    ... into OUTDIR/frame_NNNN.png (no display needed)\n"
    "  --size WxH      window or picture size (default 640x480)\n"
    "  --watch         in the window: reload the scene when a file of the source changes\n"
    "Without --png the scene plays in a window; Escape or closing the window ends it.\n"
    "Keys: Space pause/resume, Left/Right -/+1 s, Page Up/Page Down -/+10 s, Home first frame.\n";

struct Options {
    std::string scene;
    bool fromDataFile = false;  // --dat, else --dir
    std::string source;         // the directory or the data file
    bool pictures = false;      // --frames and --png given
    int firstFrame = 0;
    int lastFrame = 0;
    std::string outputDirectory;
    int width = 640;
    int height = 480;
    bool help = false;
    bool watch = false;  // window: reload when a file of the source changes
};

// Largest width or height --size takes, and the highest frame number --frames takes.
inline constexpr int kMaxSide = 8192;
inline constexpr int kMaxFrame = 999999;

// Reads argv[1..argc-1]. False with a one-line reason in *error when the
// arguments are bad; --help alone sets options->help and returns true.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

}  // namespace lwview
