#pragma once
// The fixed content the scene and action targets load against, and the
// small well-formed files the seed corpora start from. Everything is made
// in code by the project's writers, so the seeds and the fixed file system
// always agree on names and sizes.

#include <cstdint>
#include <string>
#include <vector>

class FileSystem;

namespace fuzz {

// Names in the fixed file system.
inline constexpr const char* kShipObject = "ship.lwo";        // two layers, textured surfaces, envelopes
inline constexpr const char* kCubeObject = "cube.lwo";        // 8 points, 12 triangles
inline constexpr const char* kMorphObject = "cubemorph.lwo";  // the cube's topology, other points
inline constexpr const char* kCubeCache = "cube.mdd";         // 8 points, 4 samples, 0.1 s apart
inline constexpr const char* kColorPicture = "wood.png";      // 16 x 16
inline constexpr const char* kAlphaPicture = "wood_a.bmp";    // 16 x 16, for the transparency layer
inline constexpr const char* kJpegPicture = "sky.jpg";
inline constexpr const char* kPcxPicture = "sign.pcx";
inline constexpr const char* kSpritePattern = "spr###.png";  // names a sprite item registers
inline constexpr const char* kModule = "song.it";
inline constexpr const char* kSample = "hit.wav";
inline constexpr const char* kSubScene = "sub.lws";
inline constexpr const char* kBaseScene = "base.lws";  // what the action items belong to
// The slot whose content each scene input replaces.
inline constexpr const char* kFuzzedScene = "fuzz.lws";

struct NamedBytes {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Every file of the fixed file system, without the fuzzed scene.
std::vector<NamedBytes> FixtureFiles();

// Pieces, also used for the seeds.
std::vector<uint8_t> ShipObject();
std::vector<uint8_t> CubeObject(float scale);
std::vector<uint8_t> CubeCache(uint32_t samples, uint32_t points);
std::vector<uint8_t> PngPicture(int width, int height, int seed);
std::vector<uint8_t> BmpPicture(int width, int height, int bitsPerPixel);
std::vector<uint8_t> JpegPicture(int width, int height);
std::vector<uint8_t> PcxPicture(int width, int height);
std::vector<uint8_t> WavSample(int frames, int rate, int channels);
std::vector<uint8_t> ItModule(int rows);
std::vector<uint8_t> SubScene();
// The ship (surfaces Hull, Glass, Sail), a cube, the null "Carrier" (item
// id 2) with a growing X scale, and three cameras.
std::vector<uint8_t> BaseScene();
// A scene that names every fixed file and reaches every handler.
std::vector<uint8_t> RichScene();

// A file system holding FixtureFiles() and, last in the list, the fuzzed
// scene slot. Built once; the caller refills the slot.
FileSystem& FixtureFileSystem();

}  // namespace fuzz
