#pragma once
// The command line of lwview.

#include <cstdint>
#include <string>

namespace lwview {

inline constexpr const char* kUsage =
    "usage: lwview SCENE.lws (--dir DIR | --dat A.DAT) [--frames A:B --png OUTDIR | --watch] [--size WxH]\n"
    "              [--music FILE] [--sync [HOST[:PORT]]]\n"
    "  SCENE.lws       the scene's name inside the source\n"
    "  --dir DIR       serve the files of a directory\n"
    "  --dat A.DAT     serve the entries of a packed data file\n"
    "  --frames A:B    render engine frames A to B (inclusive) offscreen ...\n"
    "  --png OUTDIR    ... into OUTDIR/frame_NNNN.png (no display needed)\n"
    "  --size WxH      window or picture size (default 640x480)\n"
    "  --watch         in the window: reload the scene when a file of the source changes\n"
    "  --music FILE    in the window: play the module FILE (a file of the source, else a path) with the\n"
    "                  scene from its first frame; seeking moves both\n"
    "  --sync [HOST[:PORT]]  in the window: connect to a Rocket sync editor (default 127.0.0.1:1338),\n"
    "                  trying every second; its cursor seeks, Space in it pauses. Without an editor the\n"
    "                  tracks of SCENE.rocket (the scene's name with .rocket) or sync_NAME.track files of\n"
    "                  the source play. A track \"time\" with keys gives the scene's frame.\n"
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
    std::string music;   // --music: the module, a file of the source or a path
    bool sync = false;   // --sync: the editor link and the sync tracks
    std::string syncHost = "127.0.0.1";
    uint16_t syncPort = 1338;
};

// Largest width or height --size takes, and the highest frame number --frames takes.
inline constexpr int kMaxSide = 8192;
inline constexpr int kMaxFrame = 999999;

// Reads argv[1..argc-1]. False with a one-line reason in *error when the
// arguments are bad; --help alone sets options->help and returns true.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

}  // namespace lwview
