#pragma once
// The demo's four scenes. Key times are seconds at 30 frames per second;
// the cube scene loops every 200 engine frames, the other three play 210.

#include "content/scene_kit.h"

namespace content {

// Engine frames each scene is shown for at a time.
constexpr int kCubeLoopFrames = 200;
constexpr int kSceneFrames = 210;

// The night sky two scenes share: a nebula on a sphere (layer 1) and sharp
// stars in front of it (layer 2), both glowing, centred on the origin.
ObjectFile SkyObject();
void PlaceSky(SceneKit& kit, const ObjectFile& sky);

// Each is named as the demo loads it (demo::kSceneFiles, app/demo_files.h).
SceneContent BuildWuerfelScene();  // the textured cube
SceneContent BuildB1Scene();       // B1: an orrery
SceneContent BuildB3Scene();       // B3: a corridor of gates
SceneContent BuildB5Scene();       // B5: the name in voxels
// B5's last letter lands (its burst and boom), in seconds; the white fade
// begins at kB5WhiteFrom.
constexpr double kB5Landed = 3.4;
constexpr double kB5WhiteFrom = 5.4;

// The particle scene of B5's swarm: a moth beating its wings, looping over
// kMothFrames frames.
constexpr const char* kMothScene = "FALTER.LWS";
constexpr int kMothFrames = 20;
SceneContent BuildMothScene();

}  // namespace content
