#pragma once
// The two ways lwview shows a scene: played in a window on the engine's
// own window, render thread and clock, or rendered frame by frame into PNG
// files with an offscreen context at a fixed clock. Both set the engine up
// in the demo's order: settings, frame rate, mount, attach, load, precalc,
// texture cache, frames.

#include <cstdio>

#include "lwview/options.h"

class FileSystem;
class System;
struct Scene;

namespace lwview {

enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,        // no source, no scene, the reader refused it, no GL, cannot write
    kExitBadArguments = 2,  // the command line
};

// Settings for the viewer: the engine's defaults at the requested size, in a
// window, with the null sound output (the viewer plays no music of its own).
void ViewerSettings(const Options& options, System* system);

// Mounts the source and checks that the scene file is in it. Messages go to
// `errors`.
bool MountSource(const Options& options, FileSystem* fileSystem, std::FILE* errors);

// Attach, Load, Precalc and the texture cache, with the reader's result
// printed to `out`. Needs a current GL context: cameras set the viewport as
// they are read. False when the reader refused the scene (nothing is
// precalculated then).
bool LoadScene(const Options& options, System* system, FileSystem* fileSystem, Scene* scene, std::FILE* out,
               std::FILE* errors);

// Frames options.firstFrame..lastFrame into options.outputDirectory.
int RenderPictures(const Options& options);
// Plays the scene until Escape or the window is closed.
int PlayInWindow(const Options& options);

}  // namespace lwview
