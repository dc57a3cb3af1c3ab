// Truncated and bit-flipped scene files: the reader stays inside the file's
// content (each corruption is held in a block of exactly its size) and
// leaves a scene whose parent chains end.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lws_test_support.h"

namespace {

std::vector<uint8_t> Fixture(const char* name) {
    std::ifstream in(std::filesystem::path(ROROZ_FIXTURES) / "lightwave" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every kind of line the reader handles, ending in an oscillator whose
// parameter lines a cut can take away.
std::vector<uint8_t> RichScene() {
    lws::Envelope envelope;
    envelope.keys = {lws::MakeKey(0, 0, lws::SpanType::Hermite), lws::MakeKey(1, 1, lws::SpanType::Bezier2D)};
    envelope.oscillators = {lws::MakeOscillator(2, 1, 0, 4)};
    lws::SceneWriter writer;
    writer.PreviewFrames(0, 90)
        .FramesPerSecond(25)
        .Ambient(1, 1, 1, 0.5)
        .LoadObjectLayer(1, "Objects/simple_cube.lwo")
        .ObjectMotion(2)
        .Channel(0, envelope)
        .MorphAmount(envelope)
        .MorphTarget(2)
        .PivotPosition(1, 2, 3)
        .ShadowOptions(4)
        .PointCache("Caches/wave.mdd", 10)
        .LoadObjectLayer(1, "simple_cube.lwo")
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 0))
        .AddBone("Arm")
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 1))
        .AddNullObject("Target Null")
        .UnseenByCamera()
        .AddLight()
        .LightName("Key")
        .LightColor(1, 0.5, 0.5)
        .LightType(2)
        .LightMotion(1)
        .Channel(0, envelope)
        .ParentItem(lws::ItemId(lws::ItemKind::Camera, 0))
        .AddCamera()
        .CameraName("Camera")
        .ParentItem(lws::ItemId(lws::ItemKind::Light, 0))
        .TargetItem(lws::ItemId(lws::ItemKind::Object, 2))
        .CameraMotion(1)
        .Channel(1, envelope);
    return writer.Bytes();
}

const void* ParentOf(const ItemReference& parent, uint8_t kind) {
    return kind == ObjectItem ? static_cast<const void*>(parent.object)
           : kind == CameraItem ? static_cast<const void*>(parent.camera)
           : kind == LightItem  ? static_cast<const void*>(parent.light)
                                : nullptr;
}

bool ObjectChainsEnd(const Scene& scene) {
    const uint32_t items = scene.objectCount() + scene.cameraCount() + scene.lightCount();
    for (SceneObject* object : scene.objects) {
        const ItemReference* parent = &object->parent;
        uint8_t kind = object->parentKind;
        uint32_t steps = 0;
        for (; steps <= items && ParentOf(*parent, kind) != nullptr; ++steps) {
            if (kind == ObjectItem) {
                kind = parent->object->parentKind;
                parent = &parent->object->parent;
            } else if (kind == CameraItem) {
                kind = parent->camera->parentKind;
                parent = &parent->camera->parent;
            } else {
                kind = parent->light->parentKind;
                parent = &parent->light->parent;
            }
        }
        if (steps > items) return false;
    }
    return true;
}

class LwsCorruption : public LwsTest {
protected:
    void SetUp() override {
        Put("simple_cube.lwo", Fixture("simple_cube.lwo"));
        Put("scene.lws", std::string("LWSC\r\n"));
        Mount();
        sceneFile = fileSystem.Open("scene.lws");
        ASSERT_NE(sceneFile, nullptr);
    }

    // Loads the bytes as the scene file, held in a block of exactly their size.
    bool LoadBytes(const std::vector<uint8_t>& bytes, size_t length, bool* chainsEnd) {
        EXPECT_TRUE(sceneFile->bytes.Allocate(length));
        if (length > 0) std::memcpy(sceneFile->bytes.data(), bytes.data(), length);
        sceneFile->size = static_cast<uint32_t>(length);
        Scene target;
        target.Attach(&system);
        const bool loaded = target.Load(&fileSystem, "scene.lws");
        *chainsEnd = ObjectChainsEnd(target);
        return loaded;
    }

    MemoryFile* sceneFile = nullptr;
};

struct Source {
    const char* name;
    std::vector<uint8_t> (*bytes)();
};

const Source kSources[] = {
    {"move_x", [] { return Fixture("move_x.lws"); }},
    {"move_xz_hermite", [] { return Fixture("move_xz_hermite.lws"); }},
    {"rich", RichScene},
};

TEST_F(LwsCorruption, EveryTruncationLoadsTheLinesBeforeTheCut) {
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.name);
        const std::vector<uint8_t> bytes = source.bytes();
        ASSERT_GT(bytes.size(), 100u);
        bool chainsEnd = false;
        ASSERT_TRUE(LoadBytes(bytes, bytes.size(), &chainsEnd));
        for (size_t length = 0; length < bytes.size(); length += (length < 64 || length + 64 > bytes.size()) ? 1 : 11) {
            // A cut drops whole lines and the partial last one; what is left
            // is a scene file that loads.
            EXPECT_EQ(LoadBytes(bytes, length, &chainsEnd), length >= 4) << "length " << length;
            EXPECT_TRUE(chainsEnd) << "length " << length;
        }
    }
}

TEST_F(LwsCorruption, BitFlipsNeverReadOutsideTheFile) {
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.name);
        const std::vector<uint8_t> original = source.bytes();
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        };
        size_t loaded = 0;
        for (int round = 0; round < 1200; ++round) {
            std::vector<uint8_t> bytes = original;
            const int flips = 1 + static_cast<int>(next() % 3);
            for (int f = 0; f < flips; ++f) bytes[next() % bytes.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
            // Every fourth round also cuts the file somewhere.
            const size_t length = round % 4 == 0 ? next() % bytes.size() : bytes.size();
            bool chainsEnd = false;
            loaded += LoadBytes(bytes, length, &chainsEnd);
            ASSERT_TRUE(chainsEnd) << "round " << round;
        }
        // Most flips hit text the reader ignores or can still read.
        EXPECT_GT(loaded, 600u);
    }
}

}  // namespace
