// The cube scene: the textured cube tumbling over a tiled platform under a
// starry sky, four small cubes circling it, two coloured lights sweeping around and a camera
// orbiting with its eye on the cube. Every motion repeats after exactly 200
// engine frames, where the script restarts the scene.

#include <cmath>

#include "app/demo_files.h"
#include "content/scenes.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kLoop = kCubeLoopFrames / 30.0;  // seconds

// A closed path around the y axis: `steps` TCB keys evenly spaced over the
// loop, the last equal to the first.
Motion Orbit(double radius, double height, double heightSwing, double phase, int direction, int steps = 8) {
    Motion motion = Still({});
    std::vector<lws::Key> x, y, z;
    for (int i = 0; i <= steps; ++i) {
        const double t = kLoop * i / steps;
        const double angle = phase + direction * 2.0 * kPi * i / steps;
        x.push_back(At(t, radius * std::cos(angle)));
        z.push_back(At(t, radius * std::sin(angle)));
        y.push_back(At(t, height + heightSwing * std::sin(2.0 * kPi * 2.0 * i / steps)));
    }
    motion.channels[0] = Curve(x);
    motion.channels[1] = Curve(y);
    motion.channels[2] = Curve(z);
    return motion;
}

}  // namespace

SceneContent BuildWuerfelScene() {
    ObjectFile cube("wuerfel.lwo");
    const uint16_t face = cube.Tag("Wuerfel");
    cube.Layer("Wuerfel", Box({1, 1, 1}, 4, true, face));
    cube.Surface("Wuerfel", PlainSurface({1, 1, 1}, 1.0f, false).Block(UvImage(cube.Clip("wuerfel.png"))));

    ObjectFile floor("boden.lwo");
    const uint16_t tiles = floor.Tag("Boden");
    floor.Layer("Boden", Annulus(0.0f, 10.0f, 48, 8, {0, 1, 0}, false, tiles));
    floor.Surface("Boden", PlainSurface({1, 1, 1}, 0.9f, true)
                               .Block(PlanarImage(floor.Clip("boden.png"), 1, {0, 0, 0}, {4, 1, 4})));

    // Two glowing markers in one file, one layer each.
    ObjectFile glow("licht.lwo");
    const uint16_t red = glow.Tag("GluehtRot"), blue = glow.Tag("GluehtBlau");
    glow.Layer("Rot", Sphere(0.16f, 12, 8, false, false, red));
    glow.Layer("Blau", Sphere(0.16f, 12, 8, false, false, blue));
    glow.Surface("GluehtRot", PlainSurface({1.0f, 0.55f, 0.35f}, 1.0f, true));
    glow.Surface("GluehtBlau", PlainSurface({0.5f, 0.75f, 1.0f}, 1.0f, true));

    const ObjectFile sky = SkyObject();

    SceneKit kit(kCubeLoopFrames);

    // The cube: one full turn per loop, nodding forward and back, bobbing
    // on an oscillator of two cycles per loop.
    // It sits at the origin, which is also where the camera looks before
    // the first frame has placed it.
    Motion cubeMotion = Still({});
    lws::Envelope bob = Constant(0.0);
    bob.oscillators.push_back(lws::MakeOscillator(30.0 / 100.0, 0.25, 0.0, kLoop));
    cubeMotion.channels[1] = bob;
    cubeMotion.channels[3] = Curve({At(0, 0, lws::SpanType::Linear), At(kLoop, 2 * kPi, lws::SpanType::Linear)});
    cubeMotion.channels[4] = Even(kLoop, {0, 0.55, 0, -0.55, 0});
    const int cubeId = kit.Object(cube, 1, cubeMotion);

    kit.Object(floor, 1, Still({0, -2.35f, 0}));
    PlaceSky(kit, sky);

    // Four small cubes (clones of the big one) on a spinning null.
    Motion ring = Still({});
    ring.channels[3] = Curve({At(0, 0, lws::SpanType::Linear), At(kLoop, -4 * kPi, lws::SpanType::Linear)});
    ring.channels[5] = Even(kLoop, {0.25, -0.25, 0.25});
    const int ringId = kit.Null("Trabanten", ring);
    for (int i = 0; i < 4; ++i) {
        const double angle = kPi * 0.5 * i;
        Motion small = Still({static_cast<float>(2.7 * std::cos(angle)), 0, static_cast<float>(2.7 * std::sin(angle))},
                             {}, {0.22f, 0.22f, 0.22f});
        small.channels[3] = Curve({At(0, 0, lws::SpanType::Linear), At(kLoop, 2 * kPi * (i % 2 ? 3 : -3), lws::SpanType::Linear)});
        small.channels[4] = Curve({At(0, 0, lws::SpanType::Linear), At(kLoop, 2 * kPi * 2, lws::SpanType::Linear)});
        kit.Object(cube, 1, small, {ParentRef::Object(ringId)});
    }

    // A warm key light shining from a slowly swinging direction, and two
    // coloured point lights circling in opposite directions, the blue one
    // low over the floor.
    LightSpec key{"Sonne", {0.75f, 0.72f, 0.66f}, true, 0, 0.0, Still({-0.6f, 1.4f, -1.0f})};
    key.motion.channels[0] = Even(kLoop, {-0.6, 0.8, -0.6});
    kit.Light(key);
    const int redLight = kit.Light({"Rot", {1.0f, 0.38f, 0.16f}, false, 1, 8.0, Orbit(3.3, 1.3, 0.5, 0.0, 1)});
    const int blueLight = kit.Light({"Blau", {0.25f, 0.5f, 1.0f}, false, 2, 6.0, Orbit(3.0, -1.1, 0.3, kPi, 1)});
    kit.Object(glow, 1, Still({}), {ParentRef::Light(redLight), true});
    kit.Object(glow, 2, Still({}), {ParentRef::Light(blueLight), true});

    // The camera circles the other way, rising and sinking, eyes on the cube.
    kit.Camera("Kamera", Orbit(7.8, 2.6, 1.1, -kPi * 0.5, -1), cubeId);

    SceneContent content{demo::kSceneFiles[demo::kCubeScene], kit.Bytes(), {}, {}, kit.summary()};
    AddObjects(content, {&cube, &floor, &glow, &sky});
    return content;
}

}  // namespace content
