#pragma once
// The command line of roroz: nothing (play the data file A.DAT), or a demo
// folder to edit with a sync editor beside it.

#include <cstdint>
#include <string>

inline constexpr const char* kRorozUsage =
    "usage: roroz                 play A.DAT (a sync demo when it holds demo.manifest, else the built-in demo)\n"
    "       roroz --edit DIR [--sync HOST[:PORT]] [--size WxH]\n"
    "  --edit DIR      play the sync demo of the folder DIR in a window, reloading what changes on disk,\n"
    "                  connected to a Rocket sync editor (tried every second while none runs)\n"
    "  --sync HOST[:PORT]  the editor's address (default 127.0.0.1:1338)\n"
    "  --size WxH      the window's size (default 640x480)\n"
    "Keys in the window: Space pause/resume, Left/Right -/+1 s, Page Up/Page Down -/+10 s, Home start,\n"
    "Escape ends.\n";

struct RorozOptions {
    bool help = false;
    bool edit = false;
    std::string directory;
    std::string editorHost = "127.0.0.1";
    uint16_t editorPort = 1338;
    int width = 640;
    int height = 480;
};

// Largest window side --size takes.
inline constexpr int kRorozMaxSide = 8192;

// Reads argv[1..argc-1]. False with a one-line reason in *error.
bool ParseRorozArguments(int argc, const char* const* argv, RorozOptions* options, std::string* error);
