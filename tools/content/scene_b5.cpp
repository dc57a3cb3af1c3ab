// B5, the finale: the demo's name in voxel letters flies together from all
// sides, its colours scrolling through it, while two glass rings turn
// around it, sparks circle it and a sunburst wheels behind. One letter
// glitches before the camera comes to rest.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "content/effects.h"

#include "app/demo_files.h"
#include "content/scenes.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kLength = kSceneFrames / 30.0;  // seconds
constexpr float kVoxel = 0.3f;
constexpr float kLetterStep = 6 * kVoxel;  // one font cell

constexpr const char* kBurstColors = "blitz###.png";
constexpr const char* kBurstMasks = "blitzmaske###.png";
constexpr int kBurstFrames = 10;
constexpr int kBurstSide = 128;
constexpr const char* kBoomName = "knall.wav";

lws::Envelope Steps(const std::vector<std::pair<double, double>>& keys) {
    std::vector<lws::Key> stepped;
    for (const auto& [seconds, value] : keys) stepped.push_back(At(seconds, value, lws::SpanType::Stepped));
    return Curve(std::move(stepped));
}

lws::Envelope Line(double from, double to) {
    return Curve({At(0, from, lws::SpanType::Linear), At(kLength, to, lws::SpanType::Linear)});
}

// A letter flying from `from` (and a turn of `spin` about the given axis)
// into its place between `start` and `land` seconds, on 2-D Bezier keys.
Motion FlyIn(V3 from, V3 to, double start, double land, int spinAxis, double spin) {
    Motion motion = Still(to);
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    for (int i = 0; i < 3; ++i) motion.channels[static_cast<size_t>(i)] = Bezier({start, land}, {a[i], b[i]});
    motion.channels[static_cast<size_t>(3 + spinAxis)] = Bezier({start, land}, {spin, 0.0});
    return motion;
}

}  // namespace

SceneContent BuildB5Scene() {
    // Letters R, O and Z, one layer each; the name places R and O twice.
    // Their colour comes from bands projected along z whose centre moves.
    ObjectFile logo("logo.lwo");
    const uint16_t letters = logo.Tag("Logo");
    for (char c : {'R', 'O', 'Z'}) logo.Layer(std::string(1, c), VoxelGlyph(c, kVoxel, 0.6f, letters));
    const uint32_t still = logo.Envelope(lwo::EnvelopeBody().Key(0.0f, 0.0f).SpanLinear());
    const uint32_t scroll = logo.Envelope(
        lwo::EnvelopeBody().Key(0.0f, 0.0f).SpanLinear().Key(static_cast<float>(kLength), 4.8f).SpanLinear());
    logo.Surface("Logo", PlainSurface({1, 1, 1}, 1.0f, false)
                             .Block(PlanarImage(logo.Clip("verlauf.png"), 2, {0, 0, 0}, {1, 2.4f, 1},
                                                std::array<uint32_t, 3>{still, scroll, still})));

    ObjectFile ring("ring.lwo");
    ring.Layer("Ring", Torus(5.6f, 0.16f, 48, 6, ring.Tag("Glasring")));
    ring.Surface("Glasring", PlainSurface({0.35f, 0.85f, 1.0f}, 1.0f, true).Transparency(0.35f));

    ObjectFile burst("strahlen.lwo");
    burst.Layer("Strahlen", Annulus(0.0f, 15.0f, 40, 3, {0, 0, -1}, false, burst.Tag("Strahlen")));
    burst.Surface("Strahlen", PlainSurface({1, 1, 1}, 1.0f, false)
                                  .Block(PlanarImage(burst.Clip("strahlen.png"), 2, {0, 0, 0}, {30, 30, 1})));

    // The credits that follow this scene draw with the lighting and the
    // texturing its last draw leaves behind, so its last object is an unlit,
    // textured, see-through plate, placed behind the camera where it is never
    // seen.
    ObjectFile plate("abspann.lwo");
    plate.Layer("Abspann", Annulus(0.0f, 0.5f, 8, 1, {0, 0, -1}, false, plate.Tag("Abspann")));
    plate.Surface("Abspann", PlainSurface({1, 1, 1}, 1.0f, false)
                                 .Transparency(0.5f)
                                 .Block(PlanarImage(plate.Clip("strahlen.png"), 2, {0, 0, 0}, {1, 1, 1})));

    ObjectFile spark("funke.lwo");
    spark.Layer("Funke", Crystal(0.09f, 0.24f, 0.24f, spark.Tag("Funke")));
    spark.Surface("Funke", PlainSurface({1.0f, 0.95f, 0.7f}, 1.0f, false));

    SceneKit kit(kSceneFrames);

    // Everything hangs on the name's null: it bobs and swings gently.
    Motion hold = Still({});
    hold.channels[1] = Even(kLength, {0, 0.15, -0.1, 0.12, 0});
    hold.channels[3] = Curve({Tcb(0, 0, 0, 0, 0), Tcb(1.75, -0.35, 0.2, 0, 0), Tcb(3.5, 0.3, 0.2, 0, 0),
                              Tcb(5.25, -0.15, 0.2, 0, 0.3), Tcb(kLength, 0, 0, 0, 0)});
    const int name = kit.Null("Logo", hold);

    struct Flight {
        int layer;
        V3 from;
        int spinAxis;
        double spin;
    };
    const Flight flights[5] = {
        {1, {-14, -7, 6}, 2, 3.0},   // R from the lower left, rolling
        {2, {-4, 12, 3}, 1, -2.5},   // O from above, tipping
        {1, {0, 0, -32}, 0, 2 * kPi},  // R from behind the camera, turning
        {2, {6, -12, 4}, 1, 2.5},    // O from below
        {3, {16, 6, 8}, 2, -3.0},    // Z from the upper right
    };
    for (int i = 0; i < 5; ++i) {
        const V3 place{(static_cast<float>(i) - 2.0f) * kLetterStep, 0, 0};
        const double start = 0.3 * i;
        Motion motion = FlyIn(flights[i].from, place, start, start + 2.2, flights[i].spinAxis, flights[i].spin);
        if (i == 4) {
            // The Z glitches: it jumps and snaps back (stepped keys).
            motion.channels[1] = Curve({At(start, flights[i].from.y, lws::SpanType::Bezier2D),
                                        At(start + 2.2, 0, lws::SpanType::Bezier2D), At(4.6, 0.35, lws::SpanType::Stepped),
                                        At(4.75, -0.25, lws::SpanType::Stepped), At(4.9, 0.15, lws::SpanType::Stepped),
                                        At(5.05, 0, lws::SpanType::Stepped)});
        }
        kit.Object(logo, flights[i].layer, motion, {ParentRef::Object(name)});
    }

    // Two glass rings turning about different axes.
    Motion ringOne = Still({}, {0.3f, 0, 0});
    ringOne.channels[4] = Line(0, 2 * kPi * 0.6);
    kit.Object(ring, 1, ringOne, {ParentRef::Object(name)});
    Motion ringTwo = Still({}, {0, 1.2f, 0});
    ringTwo.channels[5] = Line(0, -2 * kPi * 0.5);
    kit.Object(ring, 1, ringTwo, {ParentRef::Object(name)});

    // Eight sparks on a wheel.
    Motion wheel = Still({}, {0, 0.4f, 0});
    wheel.channels[3] = Line(0, 2 * kPi * 1.2);
    const int wheelId = kit.Null("Funkenrad", wheel, {ParentRef::Object(name)});
    for (int i = 0; i < 8; ++i) {
        const double angle = 2 * kPi * i / 8;
        Motion sparkMotion = Still({static_cast<float>(6.6 * std::cos(angle)), 0, static_cast<float>(6.6 * std::sin(angle))});
        sparkMotion.channels[3] = Line(0, 2 * kPi * 3);
        kit.Object(spark, 1, sparkMotion, {ParentRef::Object(wheelId), true});
    }

    // The sunburst far behind, wheeling slowly.
    Motion backdrop = Still({0, 0, 14});
    backdrop.channels[5] = Line(0, 0.9);
    kit.Object(burst, 1, backdrop, {ParentRef{}, true});
    kit.Object(plate, 1, Still({0, 0, -60}), {ParentRef{}, true});

    // Lights: a white key from the upper left and two coloured points
    // circling in front of the name in opposite directions.
    kit.Light({"Schluessel", {0.85f, 0.85f, 0.8f}, true, 0, 0.0, Still({-0.5f, 0.8f, -1.0f})});
    Motion magenta = Still({});
    magenta.channels[0] = Even(kLength, {-5, 0, 5, 0, -5});
    magenta.channels[1] = Even(kLength, {2, 0.5, -1, 0.5, 2});
    magenta.channels[2] = Even(kLength, {-3, -5, -3, -1, -3});
    kit.Light({"Magenta", {1.0f, 0.25f, 0.8f}, false, 1, 10.0, magenta});
    Motion cyan = Still({});
    cyan.channels[0] = Even(kLength, {5, 0, -5, 0, 5});
    cyan.channels[1] = Even(kLength, {-1.5, 1.5, 2, 0, -1.5});
    cyan.channels[2] = Even(kLength, {-3, -1, -3, -5, -3});
    kit.Light({"Cyan", {0.2f, 0.85f, 1.0f}, false, 3, 16.0, cyan});

    // The camera glides in and comes to rest a little to the right.
    Motion camera = Still({});
    camera.channels[0] = Curve({Tcb(0, 0, 0, 0, 0), Tcb(2.5, -3, 0.3, 0, 0), Tcb(5.0, 2.5, 0.3, 0, 0), Tcb(kLength, 3.5, 0, 0, 0)});
    camera.channels[1] = Even(kLength, {2.5, 1.2, 0.6, 1.4});
    camera.channels[2] = Curve({Tcb(0, -30, 0, 0, 0), Tcb(2.5, -19, 0, 0, -0.3), Tcb(5.0, -14, 0.4, 0, 0),
                                Tcb(kLength, -12.5, 0, 0, 0)});
    kit.Camera("Kamera", camera, name);

    // A swarm of glowing moths rises from below and behind the name from
    // frame 20 to the end: 60 copies of the moth scene (16 triangles each),
    // shrunk to about 1 unit across by the null's scale. Particles fly
    // at most about 850 of the item's units up and 560 sideways by the end;
    // the limits lie beyond that, so no particle is ever held at one.
    kit.Action("ACTSPS", std::string(kMothScene) + " 60 20 210 300 100 300 600 900 600",
               Still({0, -6.0f, 3.0f}, {}, {0.016f, 0.016f, 0.016f}));

    // When the last letter lands: a burst in front of the name (ten
    // pictures, one an engine frame, 10 units across) and a boom at volume
    // 80. The Z scale dips below 1 for six frames, fewer than one run
    // lasts, so the burst plays once.
    Motion flash = Still({0, 0, -1.2f});
    flash.channels[8] = Steps({{0, 1}, {kB5Landed - 0.01, 0.5}, {kB5Landed + 0.19, 1}});
    kit.Action("ACTBAMM",
               std::string(kBurstColors) + " " + kBurstMasks + " " + std::to_string(kBurstFrames) + " 10.0", flash);
    Motion boom = Still({}, {}, {1.6f, 1, 1});
    boom.channels[7] = Steps({{0, 1}, {kB5Landed - 0.01, -1}, {kB5Landed + 1.8, 1}});
    kit.Action("ACTSFX", kBoomName, boom);

    // The finale: the screen fades to white and back before the credits.
    // It is exactly 0 from 6.75 s on, so the last frame leaves the state
    // the credits need.
    Motion white = Still({});
    white.channels[0] = Curve({At(0, 0, lws::SpanType::Linear), At(kB5WhiteFrom, 0, lws::SpanType::Linear),
                               At(5.9, 1, lws::SpanType::Linear), At(6.1, 1, lws::SpanType::Linear),
                               At(6.75, 0, lws::SpanType::Linear)});
    kit.Action("ACTFADE", "255 255 255", white);

    SceneContent content{demo::kSceneFiles[demo::kSceneB5], kit.Bytes(), {}, {}, kit.summary()};
    AddObjects(content, {&logo, &ring, &burst, &spark, &plate});
    content.extras = BurstPictures(kBurstColors, kBurstMasks, kBurstFrames, kBurstSide);
    content.extras.push_back(EffectSample(kBoomName, Boom()));
    content.subScenes.push_back(BuildMothScene());
    return content;
}

}  // namespace content
