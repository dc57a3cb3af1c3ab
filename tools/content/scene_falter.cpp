// The particle of B5's swarm: one glowing moth beating its wings, a loop of
// 20 frames. The swarm item draws this scene once per particle, each copy
// at its own point of the loop and shrunk by the item's null object, so
// the moth is built large (about 60 units across).

#include "content/scenes.h"

namespace content {

namespace {

constexpr double kBeat = kMothFrames / 30.0;  // seconds of one wing beat

// A wing hinged on the y axis, reaching out along x by `side` (-1 left,
// +1 right), in the x-y plane; both sides are shown.
Mesh Wing(float side, uint16_t tag) {
    Mesh wing;
    const uint32_t root = wing.AddPoint({0, 0, 0});
    const uint32_t front = wing.AddPoint({side * 22.0f, 18.0f, 0});
    const uint32_t tip = wing.AddPoint({side * 30.0f, 4.0f, 0});
    const uint32_t back = wing.AddPoint({side * 16.0f, -14.0f, 0});
    const uint32_t tail = wing.AddPoint({0, -10.0f, 0});
    for (auto [a, b] : {std::pair{front, tip}, std::pair{tip, back}, std::pair{back, tail}})
        wing.TriangleFacing(root, a, b, {0, 0, -1}, tag);
    return wing;
}

}  // namespace

SceneContent BuildMothScene() {
    ObjectFile moth("falter.lwo");
    const uint16_t body = moth.Tag("Leib"), wings = moth.Tag("Fluegel");
    moth.Layer("Leib", Crystal(4.0f, 14.0f, 12.0f, body));
    moth.Layer("Links", Wing(-1.0f, wings));
    moth.Layer("Rechts", Wing(1.0f, wings));
    moth.Surface("Leib", PlainSurface({1.0f, 0.95f, 0.8f}, 1.0f, false));
    moth.Surface("Fluegel", PlainSurface({1.0f, 0.62f, 0.2f}, 1.0f, false, true));

    SceneKit kit(kMothFrames);
    // The body bobs once per beat; the wings beat about their hinges,
    // mirrored.
    Motion bob = Still({});
    bob.channels[1] = Even(kBeat, {0, 4, 0});
    const int leib = kit.Object(moth, 1, bob, {ParentRef{}, true});
    Motion left = Still({});
    left.channels[3] = Even(kBeat, {1.1, -0.35, 1.1});
    kit.Object(moth, 2, left, {ParentRef::Object(leib), true});
    Motion right = Still({});
    right.channels[3] = Even(kBeat, {-1.1, 0.35, -1.1});
    kit.Object(moth, 3, right, {ParentRef::Object(leib), true});
    // Not used by the swarm; it lets the scene be viewed on its own.
    kit.Camera("Kamera", Still({0, 0, -160}));

    SceneContent content{kMothScene, kit.Bytes(), {}, {}, kit.summary()};
    AddObjects(content, {&moth});
    return content;
}

}  // namespace content
