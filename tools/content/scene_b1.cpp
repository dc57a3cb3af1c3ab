// B1, the orrery: a glowing sun, a blue planet with its moon and a ringed
// giant on arms of one spinning, tilted system, glass rings tracing their
// orbits, a belt of tumbling rocks, and a comet whose light washes over
// everything as it crosses. The camera swoops down from high above.

#include <algorithm>
#include <cmath>
#include <utility>

#include "content/effects.h"
#include "music/orrery_music.h"

#include "app/demo_files.h"
#include "content/scenes.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kLength = kSceneFrames / 30.0;  // seconds
constexpr double kCut = 4.0;   // the cut to the close-up
constexpr double kRush = 2.0;  // the comet's sound
constexpr const char* kModuleName = "sphaeren.it";
constexpr const char* kRushName = "schweif.wav";

lws::Envelope Spin(double from, double to) {
    return Curve({At(0, from, lws::SpanType::Linear), At(kLength, to, lws::SpanType::Linear)});
}

lws::Envelope Steps(const std::vector<std::pair<double, double>>& keys) {
    std::vector<lws::Key> stepped;
    for (const auto& [seconds, value] : keys) stepped.push_back(At(seconds, value, lws::SpanType::Stepped));
    return Curve(std::move(stepped));
}

// Every point moved along its own direction, so the point order and count
// (and with them the texture coordinates) stay those of the globe.
Mesh Flared(const Mesh& globe) {
    Mesh flared = globe;
    for (V3& p : flared.points) {
        const float r = Length(p);
        const float theta = std::atan2(p.z, p.x);
        const float phi = std::acos(std::clamp(p.y / r, -1.0f, 1.0f));
        const float equator = std::pow(0.5f + 0.5f * std::cos(5.0f * theta), 6.0f) * std::pow(std::sin(phi), 4.0f);
        const float poles = std::pow(std::cos(phi), 8.0f);
        p = p * (1.0f + 0.8f * equator + 0.45f * poles);
    }
    return flared;
}

}  // namespace

SceneContent BuildB1Scene() {
    // The sun (layer 1) and its flaring corona (layer 2): the same globe
    // with its points pushed out into five flares around the equator and
    // two at the poles, for the sun to morph into and back.
    ObjectFile sun("sonne.lwo");
    const Mesh globe = Sphere(1.4f, 20, 10, true, false, sun.Tag("Sonne"));
    sun.Layer("Sonne", globe);
    sun.Layer("Korona", Flared(globe));
    sun.Surface("Sonne", PlainSurface({1, 1, 1}, 1.0f, true).Block(UvImage(sun.Clip("sonne.png"))));

    // Thin glass rings trace the two orbits; their clarity breathes (the
    // transparency follows an envelope).
    ObjectFile orbits("bahnen.lwo");
    const uint16_t path = orbits.Tag("Bahn");
    orbits.Layer("Innen", Torus(5.0f, 0.035f, 48, 3, path));
    orbits.Layer("Aussen", Torus(8.5f, 0.035f, 56, 3, path));
    const uint32_t breath = orbits.Envelope(lwo::EnvelopeBody()
                                                .Pre(1)
                                                .Post(1)
                                                .Key(0.0f, 0.7f)
                                                .SpanLinear()
                                                .Key(static_cast<float>(kLength / 2), 0.35f)
                                                .SpanLinear()
                                                .Key(static_cast<float>(kLength), 0.7f)
                                                .SpanLinear());
    orbits.Surface("Bahn", PlainSurface({0.75f, 0.88f, 1.0f}, 1.0f, true).Transparency(0.7f, breath));

    // The blue planet (layer 1) and its moon (layer 2).
    ObjectFile planet("planet.lwo");
    planet.Layer("Planet", Sphere(0.75f, 20, 10, true, false, planet.Tag("Planet")));
    planet.Layer("Mond", Sphere(0.22f, 10, 6, false, false, planet.Tag("Mond")));
    planet.Surface("Planet", PlainSurface({1, 1, 1}, 1.0f, true).Block(UvImage(planet.Clip("planet.png"))));
    planet.Surface("Mond", PlainSurface({0.72f, 0.7f, 0.68f}, 1.0f, true));

    // The giant (layer 1) and its ring (layer 2): the ring's second image
    // is its opacity, so the gaps show what is behind.
    ObjectFile giant("ringplanet.lwo");
    giant.Layer("Gasriese", Sphere(0.9f, 20, 10, true, false, giant.Tag("Gasriese")));
    giant.Layer("Ring", Annulus(1.25f, 2.3f, 48, 2, {0, 1, 0}, true, giant.Tag("Ring")));
    giant.Surface("Gasriese", PlainSurface({1, 1, 1}, 1.0f, true).Block(UvImage(giant.Clip("gasriese.png"))));
    giant.Surface("Ring", PlainSurface({1, 1, 1}, 1.0f, true, true)
                              .Block(UvImage(giant.Clip("ring_farbe.png")))
                              .Block(UvImage(giant.Clip("ring_alpha.png"), "TRAN")));

    ObjectFile rock("fels.lwo");
    rock.Layer("Fels", Rock(0.5f, 1234, rock.Tag("Fels")));
    rock.Surface("Fels", PlainSurface({0.58f, 0.5f, 0.43f}, 1.0f, false));

    ObjectFile comet("komet.lwo");
    comet.Layer("Komet", Sphere(0.22f, 8, 5, false, false, comet.Tag("Komet")));
    comet.Surface("Komet", PlainSurface({0.75f, 0.95f, 1.0f}, 1.0f, true));

    const ObjectFile sky = SkyObject();

    SceneKit kit(kSceneFrames);

    // The whole system turns slowly on a tilted axis.
    Motion system = Still({}, {0, 0, 0.12f});
    system.channels[3] = Spin(0.0, 0.5);
    const int root = kit.Null("Orrery", system);

    // The sun pulses (Hermite keys easing in and out).
    const std::vector<double> beats = {0, kLength / 4, kLength / 2, 3 * kLength / 4, kLength};
    Motion sunMotion = Still({});
    sunMotion.channels[3] = Spin(0.0, 1.2);
    for (int axis = 6; axis < 9; ++axis) sunMotion.channels[static_cast<size_t>(axis)] = Eased(beats, {1, 1.07, 1, 1.07, 1}, lws::SpanType::Hermite);
    // The corona is never drawn itself; the sun breathes into it and back
    // twice while the camera closes in, and once more in the close-up.
    const int corona = kit.Object(sun, 2, Still({}), {ParentRef{}, true, true});
    ObjectOptions sunOptions{ParentRef::Object(root), true};
    sunOptions.morphTarget = corona;
    sunOptions.morphAmount = Eased({0, 1.2, 2.2, 3.3, 4.3, 5.6, kLength}, {0, 0.9, 0.1, 1, 0.15, 1, 0.2},
                                   lws::SpanType::Hermite);
    const int sunId = kit.Object(sun, 1, sunMotion, sunOptions);
    kit.Object(orbits, 1, Still({}), {ParentRef::Object(root), true});
    kit.Object(orbits, 2, Still({}), {ParentRef::Object(root), true});

    // The blue planet on its arm, spinning; the moon rides the planet's spin.
    Motion arm = Still({});
    arm.channels[3] = Spin(0.3, 0.3 + 2 * kPi * 0.45);
    const int armOne = kit.Null("Bahn1", arm, {ParentRef::Object(root)});
    Motion planetMotion = Still({5.0f, 0, 0});
    planetMotion.channels[3] = Spin(0.0, 4 * kPi);
    const int planetId = kit.Object(planet, 1, planetMotion, {ParentRef::Object(armOne)});
    kit.Object(planet, 2, Still({1.35f, 0.15f, 0}), {ParentRef::Object(planetId)});

    // The ringed giant further out, tilted; its ring hangs on it.
    arm.channels[3] = Spin(2.2, 3.1);
    const int armTwo = kit.Null("Bahn2", arm, {ParentRef::Object(root)});
    Motion giantMotion = Still({8.5f, 0, 0}, {0, 0.35f, 0.25f});
    giantMotion.channels[3] = Spin(0.0, 1.5);
    const int giantId = kit.Object(giant, 1, giantMotion, {ParentRef::Object(armTwo)});
    kit.Object(giant, 2, Still({}), {ParentRef::Object(giantId)});

    // The rock belt: one rock and nine clones, each tumbling its own way.
    Random random(2024);
    for (int i = 0; i < 10; ++i) {
        const double angle = 2 * kPi * i / 10 + random.Uniform(-0.2f, 0.2f);
        const double radius = 13.5 + random.Uniform(-0.8f, 0.8f);
        const float size = random.Uniform(0.45f, 1.0f);
        Motion tumble = Still({static_cast<float>(radius * std::cos(angle)), random.Uniform(-0.7f, 0.7f),
                               static_cast<float>(radius * std::sin(angle))},
                              {}, {size, size * random.Uniform(0.7f, 1.0f), size});
        const double turn = random.Uniform(-3.0f, 3.0f);
        const double startPitch = random.Uniform(0.0f, 3.0f);
        const double endPitch = random.Uniform(-3.0f, 3.0f);
        tumble.channels[3] = Spin(0.0, turn);
        tumble.channels[4] = Spin(startPitch, endPitch);
        kit.Object(rock, 1, tumble, {ParentRef::Object(root)});
    }

    // What the camera looks at drifts from the sun to where the ringed
    // giant will be at the end.
    Motion gaze = Still({});
    gaze.channels[0] = Even(kLength, {0.0, -3.0, -7.6});
    gaze.channels[2] = Even(kLength, {0.0, 0.0, 3.8});
    const int gazeId = kit.Null("Blick", gaze);

    PlaceSky(kit, sky);

    // Lights: the sun itself (fading with distance), a dim blue fill from
    // one direction, and the comet, bright only close by.
    kit.Light({"Sonnenlicht", {1.0f, 0.86f, 0.62f}, false, 1, 14.0, Still({})});
    kit.Light({"Fuelllicht", {0.14f, 0.18f, 0.32f}, true, 0, 0.0, Still({-0.5f, 0.5f, -1.0f})});
    Motion cometPath = Still({});
    cometPath.channels[0] = Curve({At(0, -16, lws::SpanType::Linear), At(kLength, 15, lws::SpanType::Linear)});
    cometPath.channels[1] = Curve({At(0, 3.5, lws::SpanType::Linear), At(kLength, 0.5, lws::SpanType::Linear)});
    cometPath.channels[2] = Curve({At(0, -4, lws::SpanType::Linear), At(kLength, 6, lws::SpanType::Linear)});
    const int cometLight = kit.Light({"Komet", {0.55f, 0.9f, 1.0f}, false, 2, 8.0, cometPath});
    kit.Object(comet, 1, Still({}), {ParentRef::Light(cometLight), true});

    // The camera swoops from high above into the system and comes to rest
    // near the sun, facing the giant (1-D Bezier keys with eased ends).
    const std::vector<double> times = {0, 2.5, 5.0, kLength};
    Motion camera = Still({});
    camera.channels[0] = Eased(times, {2, -2, -5, -3.5}, lws::SpanType::Bezier1D);
    camera.channels[1] = Eased(times, {11, 6.5, 3.5, 2.2}, lws::SpanType::Bezier1D);
    camera.channels[2] = Eased(times, {-25, -16, -8.5, -2.5}, lws::SpanType::Bezier1D);
    kit.Camera("Kamera", camera, gazeId);

    // The close-up: above the orbits (the planets pass below it), eyes on
    // the flaring sun, drifting sideways and down.
    Motion close = Still({});
    close.channels[0] = Eased({0, kCut, kLength}, {9.0, 7.0, 1.5}, lws::SpanType::Hermite);
    close.channels[1] = Eased({0, kCut, kLength}, {6.0, 5.2, 3.8}, lws::SpanType::Hermite);
    close.channels[2] = Eased({0, kCut, kLength}, {-6.0, -7.5, -10.5}, lws::SpanType::Hermite);
    kit.Camera("Nah", close, sunId);

    // The cut: the first camera until kCut, then the close-up.
    Motion cut = Still({});
    cut.channels[6] = Steps({{0, 1}, {kCut - 0.005, 2}});
    kit.Action("ACTCAM", "", cut);

    // The scene's own music, from its first frame, fading out over the
    // last second.
    Motion tune = Still({});
    tune.channels[6] = Curve({At(0, 1, lws::SpanType::Linear), At(kLength - 1.0, 1, lws::SpanType::Linear),
                              At(kLength - 0.1, 0, lws::SpanType::Linear)});
    kit.Action("ACTMOD", std::string(kModuleName) + " 0 0 0", tune);

    // The comet's rush as it sweeps past the system, at volume 80.
    Motion rush = Still({}, {}, {1.6f, 1, 1});
    rush.channels[7] = Steps({{0, 1}, {kRush - 0.005, -1}, {kRush + 1.6, 1}});
    kit.Action("ACTSFX", kRushName, rush);

    SceneContent content{demo::kSceneFiles[demo::kSceneB1], kit.Bytes(), {}, {}, kit.summary()};
    AddObjects(content, {&sun, &orbits, &planet, &giant, &rock, &comet, &sky});
    content.extras.push_back({kModuleName, music::ComposeOrreryModule()});
    content.extras.push_back(EffectSample(kRushName, Whoosh()));
    return content;
}

}  // namespace content
