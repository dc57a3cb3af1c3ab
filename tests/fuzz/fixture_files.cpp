#include "fixture_files.h"

#include <FreeImage.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "fuzz_support.h"
#include "lwo_writer/lwo_writer.h"
#include "lws/writer.h"
#include "mdd/writer.h"
#include "music/it_writer.h"

namespace fuzz {

namespace {

const std::vector<lwo::Point> kCubePoints = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const std::vector<std::array<uint32_t, 3>> kCubeTriangles = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6},
                                                             {0, 4, 5}, {0, 5, 1}, {3, 2, 6}, {3, 6, 7},
                                                             {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};

std::vector<lwo::PolygonTag> AllFaces(uint32_t faces, uint16_t tag) {
    std::vector<lwo::PolygonTag> tags;
    for (uint32_t i = 0; i < faces; ++i) tags.push_back({i, tag});
    return tags;
}

// A picture in FreeImage's memory, encoded as `format`.
std::vector<uint8_t> Encode(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    std::vector<uint8_t> bytes;
    if (memory && FreeImage_SaveToMemory(format, bitmap, memory, flags)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        if (FreeImage_AcquireMemory(memory, &data, &size) && data) bytes.assign(data, data + size);
    }
    if (memory) FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    if (bytes.empty()) throw std::runtime_error("picture could not be encoded");
    return bytes;
}

FIBITMAP* Gradient(int width, int height, int seed) {
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<BYTE>(x * 16 + seed);
            row[x * 3 + 1] = static_cast<BYTE>(y * 16);
            row[x * 3 + 2] = static_cast<BYTE>((x ^ y) * 8 + seed * 3);
        }
    }
    return bitmap;
}

void U16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void U32(std::vector<uint8_t>* out, uint32_t v) {
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

// Every one of the nine motion channels, constant unless overridden: the
// engine evaluates channels 1 to 8 whenever channel 0 is there.
void Motion(lws::SceneWriter* scene, const std::vector<std::pair<int, lws::Envelope>>& overrides) {
    for (int channel = 0; channel < 9; ++channel) {
        lws::Envelope envelope;
        envelope.keys = {lws::MakeKey(channel >= 6 ? 1.0 : 0.0, 0.0)};
        for (const auto& [index, given] : overrides)
            if (index == channel) envelope = given;
        scene->Channel(channel, envelope);
    }
}

}  // namespace

std::vector<uint8_t> ShipObject() {
    lwo::ObjectWriter object;
    object.Tags({"Hull", "Glass", "Sail"})
        .Layer(0, "hull", 0, {0, 0.5f, 0})
        .Points(kCubePoints)
        .BoundingBox({-1, -1, -1}, {1, 1, 1})
        .Polygons({{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 5, 6, 2}})
        .SurfaceTags({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {5, 0}})
        .UvMap("uv", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}, {4, 0, 0}, {5, 1, 0}, {6, 1, 1}, {7, 0, 1}})
        .FaceUvMap("uv", {{0, 2, 0.5f, 0.5f}, {5, 2, 0.25f, 0.75f}})
        .VertexMap("WGHT", 1, "weight", {{0, {0.5f}}, {1, {1.0f}}})
        .Layer(1, "mast", 0, {0, 1, 0}, uint16_t{0})
        .Points({{0, 0, 0}, {0.1f, 0, 0}, {0.1f, 3, 0}, {0, 3, 0}})
        .Triangles({{0, 1, 2}, {0, 2, 3}})
        .SurfaceTags({{0, 2}, {1, 2}})
        .StillClip(1, "Images/wood.png")
        .StillClip(2, "C:\\pictures\\wood_a.bmp")
        .Envelope(1, lwo::EnvelopeBody()
                         .Type(0x0301)
                         .Pre(1)
                         .Post(4)
                         .Key(0.0f, 0.2f)
                         .SpanTcb(0.1f, 0.2f, -0.3f)
                         .Key(1.0f, 0.9f)
                         .SpanHermite(0.5f, -0.5f)
                         .Key(2.0f, 0.4f)
                         .SpanLinear()
                         .Oscillator({1.5f, 0.25f, 0, 0, 0, 0, 0, 2})
                         .Name("Color.R"))
        .Envelope(2, lwo::EnvelopeBody().Key(0.0f, 0.0f).Span("STEP").Key(0.5f, 1.0f).Span("BEZ2", {0, 0, 0, 0}))
        .Surface("Hull",
                 lwo::SurfaceBody()
                     .Color(0.8f, 0.6f, 0.4f, 1)
                     .Diffuse(0.9f)
                     .Specular(0.3f, 2)
                     .Luminosity(0.1f)
                     .Smoothing(1.2f)
                     .Sides(3)
                     .Block(lwo::BlockBody()
                                .ImageMap(lwo::BlockHeader("\x80").Channel("COLR").Enable(1).Opacity(0, 1.0f))
                                .Tmap(lwo::TmapBody()
                                          .Center(0, 0, 0, 1, {2, 0, 0})
                                          .Size(2, 2, 2)
                                          .Rotation(0.3f, 0, 0)
                                          .CoordinateSystem(0))
                                .Projection(0)
                                .Axis(1)
                                .Image(1)
                                .Wrap(1, 1))
                     .Block(lwo::BlockBody()
                                .ImageMap(lwo::BlockHeader("\x81").Channel("TRAN").Enable(1))
                                .Tmap(lwo::TmapBody().Size(1, 1, 1))
                                .Projection(0)
                                .Axis(2)
                                .Image(2)))
        .Surface("Glass", lwo::SurfaceBody()
                              .Color(0.2f, 0.3f, 0.9f)
                              .Transparency(0.5f)
                              .Glossiness(0.4f)
                              .Block(lwo::BlockBody()
                                         .ImageMap(lwo::BlockHeader().Channel("COLR"))
                                         .Projection(5)
                                         .UvMap("uv")
                                         .Image(1)))
        .Surface("Sail", lwo::SurfaceBody().Color(1, 1, 1).Reflection(0.2f).Translucency(0.1f), "Glass");
    return object.Build();
}

std::vector<uint8_t> CubeObject(float scale) {
    std::vector<lwo::Point> points = kCubePoints;
    for (lwo::Point& p : points) {
        p.x *= scale;
        p.y *= scale * 0.5f;
    }
    lwo::ObjectWriter object;
    object.Tags({"Cube"})
        .Layer(0, "cube")
        .Points(points)
        .Triangles(kCubeTriangles)
        .SurfaceTags(AllFaces(12, 0))
        .Surface("Cube", lwo::SurfaceBody().Color(0.5f, 0.5f, 0.5f).Diffuse(1).Smoothing(0.5f));
    return object.Build();
}

std::vector<uint8_t> CubeCache(uint32_t samples, uint32_t points) {
    mdd::PointCache cache;
    for (uint32_t s = 0; s < samples; ++s) {
        std::vector<mdd::Point> positions;
        for (uint32_t i = 0; i < points; ++i) {
            const lwo::Point& p = kCubePoints[i % kCubePoints.size()];
            const float grow = 1.0f + 0.25f * static_cast<float>(s);
            positions.push_back({p.x * grow, p.y, p.z * grow});
        }
        cache.AddSample(0.1f * static_cast<float>(s), positions);
    }
    return cache.Bytes();
}

std::vector<uint8_t> PngPicture(int width, int height, int seed) {
    return Encode(Gradient(width, height, seed), FIF_PNG, PNG_Z_BEST_COMPRESSION);
}

std::vector<uint8_t> BmpPicture(int width, int height, int bitsPerPixel) {
    FIBITMAP* bitmap = Gradient(width, height, 7);
    if (bitsPerPixel == 8) {
        FIBITMAP* paletted = FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT);
        FreeImage_Unload(bitmap);
        bitmap = paletted;
    } else if (bitsPerPixel == 32) {
        FIBITMAP* wide = FreeImage_ConvertTo32Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = wide;
    }
    return Encode(bitmap, FIF_BMP, bitsPerPixel == 8 ? BMP_SAVE_RLE : BMP_DEFAULT);
}

std::vector<uint8_t> JpegPicture(int width, int height) {
    return Encode(Gradient(width, height, 3), FIF_JPEG, JPEG_QUALITYNORMAL);
}

// ZSoft PCX, version 5, 8 bits per pixel, three planes, run-length coded.
std::vector<uint8_t> PcxPicture(int width, int height) {
    std::vector<uint8_t> out = {10, 5, 1, 8};
    U16(&out, 0);
    U16(&out, 0);
    U16(&out, static_cast<uint32_t>(width - 1));
    U16(&out, static_cast<uint32_t>(height - 1));
    U16(&out, 72);
    U16(&out, 72);
    out.resize(out.size() + 48, 0);  // 16-colour palette
    out.push_back(0);                // reserved
    out.push_back(3);                // planes
    const int bytesPerLine = (width + 1) & ~1;
    U16(&out, static_cast<uint32_t>(bytesPerLine));
    U16(&out, 1);
    out.resize(128, 0);
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < 3; ++plane) {
            for (int x = 0; x < bytesPerLine;) {
                const uint8_t value = static_cast<uint8_t>(plane == 0 ? y * 16 : plane == 1 ? 0x80 : 0x20);
                int run = std::min(bytesPerLine - x, plane == 0 ? 63 : 5);
                out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(value);
                x += run;
            }
        }
    }
    return out;
}

std::vector<uint8_t> WavSample(int frames, int rate, int channels) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels * 2);
    U32(&out, 36 + dataSize);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    U32(&out, 16);
    U16(&out, 1);
    U16(&out, static_cast<uint32_t>(channels));
    U32(&out, static_cast<uint32_t>(rate));
    U32(&out, static_cast<uint32_t>(rate * channels * 2));
    U16(&out, static_cast<uint32_t>(channels * 2));
    U16(&out, 16);
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    U32(&out, dataSize);
    for (int i = 0; i < frames; ++i) {
        const auto value = static_cast<int16_t>(12000.0 * std::sin(i * 0.2));
        for (int c = 0; c < channels; ++c) U16(&out, static_cast<uint16_t>(value));
    }
    return out;
}

std::vector<uint8_t> ItModule(int rows) {
    music::ItSong song;
    song.name = "fuzz";
    song.channels = 2;
    std::vector<int8_t> pcm;
    for (int i = 0; i < 64; ++i) pcm.push_back(static_cast<int8_t>(i < 32 ? 60 : -60));
    music::ItSample sample = music::MakeSample8("square", pcm, 8363);
    sample.loop = true;
    sample.loopBegin = 0;
    sample.loopEnd = 64;
    song.samples.push_back(sample);
    music::ItPattern& first = song.patterns.emplace_back(music::ItPattern(rows, 2));
    first.At(0, 0) = music::Note(music::NoteNumber(5, 0), 1, 48);
    first.At(rows / 2, 1) = music::Note(music::NoteNumber(4, 7), 1);
    first.At(rows - 1, 0) = music::Fx(music::Effect::VolumeSlide, 0x0F);
    music::ItPattern& second = song.patterns.emplace_back(music::ItPattern(rows, 2));
    second.At(0, 1) = music::Fx(music::Effect::SetTempo, 150);
    second.At(1, 0) = music::Note(music::kNoteCut, 0);
    song.orders = {0, 1, 0};
    return music::WriteIt(song);
}

std::vector<uint8_t> SubScene() {
    lws::Envelope slide;
    slide.keys = {lws::MakeKey(0.0, 0.0), lws::MakeKey(2.0, 1.0, lws::SpanType::Linear)};
    lws::SceneWriter scene;
    scene.FramesPerSecond(30)
        .PreviewFrames(0, 30)
        .LoadObjectLayer(1, std::string("Objects/") + kCubeObject)
        .ObjectMotion(9);
    Motion(&scene, {{0, slide}});
    scene.AddCamera()
        .CameraName("SubCam");
    return scene.Bytes();
}

std::vector<uint8_t> BaseScene() {
    lws::Envelope grow;
    grow.keys = {lws::MakeKey(1.0, 0.0), lws::MakeKey(3.0, 2.0, lws::SpanType::Linear)};
    lws::SceneWriter scene;
    scene.FramesPerSecond(30)
        .PreviewFrames(0, 60)
        .LoadObjectLayer(1, kShipObject)
        .LoadObjectLayer(1, kCubeObject)
        .AddNullObject("Carrier")
        .ObjectMotion(9);
    Motion(&scene, {{6, grow}});
    scene.AddCamera()
        .CameraName("One")
        .AddCamera()
        .CameraName("Two")
        .AddCamera()
        .CameraName("Three");
    return scene.Bytes();
}

std::vector<uint8_t> RichScene() {
    lws::Envelope moving;
    moving.keys = {lws::MakeKey(0.0, 0.0), lws::MakeKey(1.0, 0.5, lws::SpanType::Hermite),
                   lws::MakeKey(-1.0, 1.0, lws::SpanType::Bezier2D), lws::MakeKey(0.5, 2.0, lws::SpanType::Stepped)};
    moving.oscillators = {lws::MakeOscillator(2.0, 0.5, 0.0, 1.5)};
    moving.preBehavior = 2;
    moving.postBehavior = 3;
    lws::Envelope still;
    still.keys = {lws::MakeKey(1.0, 0.0)};
    lws::Envelope amount;
    amount.keys = {lws::MakeKey(0.0, 0.0), lws::MakeKey(1.0, 1.0, lws::SpanType::Linear)};

    lws::SceneWriter scene;
    scene.FramesPerSecond(30)
        .PreviewFrames(0, 60)
        .Ambient(0.1, 0.2, 0.3, 0.5)
        .LoadObjectLayer(1, std::string("Objects/") + kShipObject)
        .ObjectMotion(9);
    Motion(&scene, {{0, moving}, {4, moving}, {6, still}});
    scene.PivotPosition(0, 0.5, 0)
        .LoadObjectLayer(2, kShipObject)
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 0))
        .ShadowOptions(7)
        .LoadObjectLayer(1, kCubeObject)
        .MorphTarget(5)
        .MorphAmount(amount)
        .PointCache(std::string("C:\\caches\\") + kCubeCache, 3)
        .LoadObjectLayer(1, kCubeObject)
        .UnseenByCamera()
        .LoadObjectLayer(1, kMorphObject)
        .AddNullObject(std::string("ACTFADE 255 128 0"))
        .ObjectMotion(9);
    Motion(&scene, {{6, moving}});
    scene.AddNullObject(std::string("ACTCAM")).ObjectMotion(9);
    Motion(&scene, {{0, moving}});
    scene.AddNullObject(std::string("ACTMOD ") + kModule + " 1 0 0")
        .AddNullObject(std::string("ACTSFX ") + kSample)
        .AddNullObject("ACTMVOL 0")
        .AddNullObject("ACTPIP Glass 64")
        .AddNullObject(std::string("ACTBAMM  ") + kSpritePattern + " spa###.bmp 4 1.5")
        .AddNullObject(std::string("ACTSPS ") + kSubScene + " 8 0 30 1 1 1 5 5 5")
        .AddNullObject("Helper")
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 1))
        .AddBone("Bone1")
        .AddLight()
        .LightName("Sun")
        .LightColor(1, 0.9, 0.8)
        .LightIntensity(0.8)
        .LightType(0)
        .LightMotion(9);
    Motion(&scene, {{3, moving}});
    scene.AddLight()
        .LightName("Lamp")
        .LightType(1)
        .LightRange(10)
        .LightFalloffType(1)
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 0))
        .AddCamera()
        .CameraName("Main")
        .CameraMotion(9);
    Motion(&scene, {{2, moving}});
    scene.TargetItem(lws::ItemId(lws::ItemKind::Object, 0))
        .AddCamera()
        .CameraName("Second")
        .TargetObject(2)
        .ParentItem(lws::ItemId(lws::ItemKind::Light, 0));
    return scene.Bytes();
}

std::vector<NamedBytes> FixtureFiles() {
    std::vector<NamedBytes> files;
    files.push_back({kShipObject, ShipObject()});
    files.push_back({kCubeObject, CubeObject(1.0f)});
    files.push_back({kMorphObject, CubeObject(1.5f)});
    files.push_back({kCubeCache, CubeCache(4, 8)});
    files.push_back({kColorPicture, PngPicture(16, 16, 1)});
    files.push_back({kAlphaPicture, BmpPicture(16, 16, 24)});
    files.push_back({kJpegPicture, JpegPicture(16, 8)});
    files.push_back({kPcxPicture, PcxPicture(8, 4)});
    files.push_back({kModule, ItModule(8)});
    files.push_back({kSample, WavSample(400, 8000, 1)});
    files.push_back({kSubScene, SubScene()});
    files.push_back({kBaseScene, BaseScene()});
    return files;
}

FileSystem& FixtureFileSystem() {
    static FileSystem* fileSystem = [] {
        auto* made = new FileSystem(&TheSystem());  // lives until exit
        for (const NamedBytes& file : FixtureFiles()) AddFile(made, file.name, file.bytes);
        AddFile(made, kFuzzedScene, {});
        return made;
    }();
    return *fileSystem;
}

}  // namespace fuzz
