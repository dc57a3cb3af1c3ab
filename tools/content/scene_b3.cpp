// B3, the corridor: a steel gallery with tiled floor, panelled walls and a
// lamp-lit ceiling, three drilled gates that slide up just before the
// camera reaches them, a red alarm light hopping from alcove to alcove, and
// at the end three glass crystals circling a glowing core in front of the
// demo's emblem.

#include <algorithm>
#include <cmath>
#include <string>

#include "content/effects.h"
#include "mdd/writer.h"

#include "app/demo_files.h"
#include "content/scenes.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kLength = kSceneFrames / 30.0;  // seconds

// The corridor runs along z from kNear to kFar, 6 wide and 4 high, in its
// own coordinates. The whole set is moved by kOrigin so that the point the
// camera looks at first is the scene's origin: a target's position is only
// known after the first frame, and until then it is the origin.
constexpr float kNear = -2.0f;
constexpr float kFar = 44.0f;
constexpr float kHalfWidth = 3.0f;
constexpr float kHeight = 4.0f;
constexpr V3 kOrigin{0.0f, -1.9f, -5.0f};

V3 World(float x, float y, float z) { return V3{x, y, z} + kOrigin; }

// The camera moves at a steady speed along the corridor.
constexpr double kCameraStart = -1.0;
constexpr double kCameraEnd = 34.5;
double CameraZ(double seconds) { return kCameraStart + (kCameraEnd - kCameraStart) * seconds / kLength; }
double CameraArrives(double z) { return (z - kCameraStart) / (kCameraEnd - kCameraStart) * kLength; }

constexpr const char* kHissName = "zisch.wav";

lws::Envelope Line(double from, double to) {
    return Curve({At(0, from, lws::SpanType::Linear), At(kLength, to, lws::SpanType::Linear)});
}

// When a gate starts to slide up (seconds).
double GateLifts(float z) { return CameraArrives(z) - 0.45 - 0.9; }

// The banner across the corridor between the first two gates, hanging
// from the ceiling; its points in the scene's coordinates.
constexpr float kBannerZ = 16.0f;
constexpr float kBannerTop = kHeight - 0.05f;
constexpr float kBannerHeight = 1.25f;
constexpr int kCacheSamples = 71;      // every 0.1 s over the scene's 7 s
constexpr float kCacheStep = 0.1f;     // 3 engine frames, exactly
constexpr const char* kBannerCache = "fahne.mdd";

Mesh BannerMesh(uint16_t tag) {
    Mesh mesh = Panel({0, kBannerTop - kBannerHeight * 0.5f, kBannerZ}, {kHalfWidth - 0.4f, 0, 0},
                      {0, kBannerHeight * 0.5f, 0}, 16, 4, true, tag);
    mesh.Translate(kOrigin);
    return mesh;
}

// Where a banner point is after `seconds`: waves run across the cloth,
// growing towards its free lower edge, and it billows away as the camera
// comes close.
V3 BannerPoint(V3 rest, float seconds) {
    const float hang = std::clamp((kBannerTop + kOrigin.y - rest.y) / kBannerHeight, 0.0f, 1.0f);
    const float wave = std::sin(2.0f * 3.14159265f * (rest.x / 2.6f * 0.9f - 0.7f * seconds));
    const float gust = std::clamp((seconds - 1.6f) / 1.6f, 0.0f, 1.0f);
    const float billow = gust * gust * (3.0f - 2.0f * gust) * 0.45f;
    const float dz = hang * (0.2f * wave + billow * hang);
    return {rest.x, rest.y + hang * 0.04f * std::cos(wave), rest.z + dz};
}

std::vector<uint8_t> BannerCache(const Mesh& banner) {
    mdd::PointCache cache;
    for (int k = 0; k < kCacheSamples; ++k) {
        const float seconds = static_cast<float>(k) * kCacheStep;
        std::vector<mdd::Point> points;
        points.reserve(banner.points.size());
        for (const V3& rest : banner.points) {
            const V3 p = BannerPoint(rest, seconds);
            points.push_back({p.x, p.y, p.z});
        }
        cache.AddSample(seconds, points);
    }
    return cache.Bytes();
}

}  // namespace

SceneContent BuildB3Scene() {
    // The corridor: floor, walls, ceiling and end wall, each textured by a
    // projection along its own axis (y, x, y, z).
    ObjectFile hall("gang.lwo");
    const uint16_t floorTag = hall.Tag("Boden"), wallTag = hall.Tag("Wand");
    const uint16_t ceilingTag = hall.Tag("Decke"), endTag = hall.Tag("Stirn");
    const float length = kFar - kNear, middle = (kFar + kNear) * 0.5f;
    const int cells = static_cast<int>(length);
    Mesh shell = Panel({0, 0, middle}, {kHalfWidth, 0, 0}, {0, 0, length * 0.5f}, 6, cells, false, floorTag);
    shell.Append(Panel({-kHalfWidth, kHeight * 0.5f, middle}, {0, 0, length * 0.5f}, {0, kHeight * 0.5f, 0}, cells, 2,
                       false, wallTag));
    shell.Append(Panel({kHalfWidth, kHeight * 0.5f, middle}, {0, 0, -length * 0.5f}, {0, kHeight * 0.5f, 0}, cells, 2,
                       false, wallTag));
    shell.Append(Panel({0, kHeight * 0.5f, kFar}, {kHalfWidth, 0, 0}, {0, kHeight * 0.5f, 0}, 3, 2, false, endTag));
    hall.Layer("Gang", shell);
    // The ceiling is its own layer so that its lamps can glow.
    hall.Layer("Decke", Panel({0, kHeight, middle}, {-kHalfWidth, 0, 0}, {0, 0, length * 0.5f}, 3, cells, false,
                              ceilingTag));
    hall.Surface("Boden", PlainSurface({1, 1, 1}, 0.85f, true)
                              .Block(PlanarImage(hall.Clip("boden.png"), 1, {0, 0, 0}, {3, 1, 3})));
    hall.Surface("Wand", PlainSurface({1, 1, 1}, 0.9f, true)
                             .Block(PlanarImage(hall.Clip("wand.png"), 0, {0, kHeight * 0.5f, 0}, {1, kHeight, 4})));
    hall.Surface("Decke", PlainSurface({1, 1, 1}, 0.9f, true)
                              .Block(PlanarImage(hall.Clip("decke.png"), 1, {0, kHeight, 0}, {6, 1, 4})));
    hall.Surface("Stirn", PlainSurface({1, 1, 1}, 1.0f, true)
                              .Block(PlanarImage(hall.Clip("emblem.png"), 2, {0, kHeight * 0.5f, kFar},
                                                 {2 * kHalfWidth, kHeight, 1})));

    ObjectFile pillar("saeule.lwo");
    pillar.Layer("Saeule", Box({0.25f, kHeight * 0.5f, 0.25f}, 1, false, pillar.Tag("Saeule")));
    pillar.Surface("Saeule", PlainSurface({0.3f, 0.34f, 0.42f}, 1.0f, false));

    // A gate: a plate whose second image is its opacity (round holes).
    ObjectFile gate("gitter.lwo");
    gate.Layer("Gitter", Panel({0, kHeight * 0.5f, 0}, {kHalfWidth - 0.05f, 0, 0}, {0, kHeight * 0.5f, 0}, 6, 4, true,
                               gate.Tag("Gitter")));
    gate.Surface("Gitter", PlainSurface({1, 1, 1}, 1.0f, true, true)
                               .Block(UvImage(gate.Clip("gitter_farbe.png")))
                               .Block(UvImage(gate.Clip("gitter_alpha.png"), "TRAN")));

    // Glass crystals whose clarity swells and ebbs.
    ObjectFile crystal("kristall.lwo");
    crystal.Layer("Kristall", Crystal(0.3f, 0.8f, 0.55f, crystal.Tag("Kristall")));
    const uint32_t clarity = crystal.Envelope(lwo::EnvelopeBody()
                                                  .Key(0.0f, 0.3f)
                                                  .SpanLinear()
                                                  .Key(static_cast<float>(kLength / 2), 0.65f)
                                                  .SpanLinear()
                                                  .Key(static_cast<float>(kLength), 0.3f)
                                                  .SpanLinear());
    crystal.Surface("Kristall", PlainSurface({0.2f, 0.7f, 1.0f}, 0.85f, false, true).Transparency(0.3f, clarity));

    ObjectFile core("kern.lwo");
    core.Layer("Kern", Sphere(0.26f, 16, 10, false, false, core.Tag("Kern")));
    core.Surface("Kern", PlainSurface({1.0f, 0.8f, 0.4f}, 1.0f, true));

    // The banner: its own points are where the cache starts, so it looks
    // the same before the first sample is applied.
    ObjectFile banner("fahne.lwo");
    Mesh cloth = BannerMesh(banner.Tag("Fahne"));
    for (V3& p : cloth.points) p = BannerPoint(p, 0.0f);
    banner.Layer("Fahne", cloth);
    banner.Surface("Fahne", PlainSurface({1, 1, 1}, 1.0f, true, true).Block(UvImage(banner.Clip("fahne.png"))));

    // A monitor hanging in front of the end wall. Its screen shows what a
    // guard camera sees (the picture-in-picture item renders into the
    // screen's texture every frame); it glows, and is not see-through.
    ObjectFile monitor("monitor.lwo");
    Mesh screen = Panel(World(0, 2.55f, 42.2f), {1.2f, 0, 0}, {0, 1.2f, 0}, 1, 1, true, monitor.Tag("Bildschirm"));
    monitor.Layer("Schirm", screen);
    const uint16_t housingTag = monitor.Tag("Gehaeuse");
    Mesh housing = Box({1.35f, 1.35f, 0.1f}, 1, false, housingTag);
    housing.Translate(World(0, 2.55f, 42.35f));
    Mesh pole = Box({0.06f, 0.25f, 0.06f}, 1, false, housingTag);
    pole.Translate(World(0, kHeight - 0.2f, 42.35f));
    housing.Append(pole);
    monitor.Layer("Gehaeuse", housing);
    monitor.Surface("Bildschirm", PlainSurface({1, 1, 1}, 1.0f, false).Block(UvImage(monitor.Clip("schirm.png"))));
    monitor.Surface("Gehaeuse", PlainSurface({0.18f, 0.2f, 0.24f}, 1.0f, false));

    SceneKit kit(kSceneFrames);
    kit.Object(hall, 1, Still(kOrigin));
    kit.Object(hall, 2, Still(kOrigin), {ParentRef{}, true});
    for (int i = 0; i < 5; ++i)
        for (float side : {-1.0f, 1.0f})
            kit.Object(pillar, 1, Still(World(side * (kHalfWidth - 0.3f), kHeight * 0.5f, 5.0f + 8.0f * i)));

    // Each gate slides up into the ceiling, easing in and out, and is fully
    // open half a second before the camera passes.
    for (float z : {11.0f, 22.0f, 33.0f}) {
        const double opened = CameraArrives(z) - 0.45;
        Motion lift = Still(World(0, 0, z));
        lift.channels[1] = Curve({Tangents(0.0, kOrigin.y, 0, 0, lws::SpanType::Hermite),
                                  Tangents(opened - 0.9, kOrigin.y, 0, 0, lws::SpanType::Hermite),
                                  Tangents(opened, kOrigin.y + kHeight - 0.05, 0, 0, lws::SpanType::Hermite)});
        kit.Object(gate, 1, lift);
    }

    // Three crystals on a turning rotor around the glowing core.
    Motion rotor = Still(World(0, 1.1f, 40.0f));
    rotor.channels[3] = Line(0, 2 * kPi * 1.2);
    const int rotorId = kit.Null("Rotor", rotor);
    for (int i = 0; i < 3; ++i) {
        const double angle = 2 * kPi * i / 3;
        Motion orbit = Still({static_cast<float>(1.15 * std::cos(angle)), 0, static_cast<float>(1.15 * std::sin(angle))});
        orbit.channels[4] = Line(0, 2 * kPi * (i % 2 ? 1 : -1));
        kit.Object(crystal, 1, orbit, {ParentRef::Object(rotorId)});
    }
    kit.Object(core, 1, Still({}), {ParentRef::Object(rotorId), true});

    // The camera looks a little ahead of itself and sways as it walks; the
    // point it looks at starts at the origin.
    Motion gaze = Still(World(0, 1.9f, 0));
    gaze.channels[0] = Even(kLength, {0, 0.5, -0.4, 0.3, 0});
    gaze.channels[2] = Line(CameraZ(0) + 6.0 + kOrigin.z, 40.0 + kOrigin.z);
    const int gazeId = kit.Null("Ziel", gaze);

    // Lights: a lamp that travels just ahead of the camera, a red alarm
    // light jumping from alcove to alcove once a second (stepped keys), and
    // a faint cold fill from above.
    Motion lamp = Still(World(0, 3.0f, 0));
    lamp.channels[2] = Line(CameraZ(0) + 2.0 + kOrigin.z, CameraZ(kLength) + 2.0 + kOrigin.z);
    kit.Light({"Lampe", {1.0f, 0.9f, 0.75f}, false, 1, 14.0, lamp});
    Motion alarm = Still(World(0, 3.6f, 0));
    std::vector<lws::Key> alarmX, alarmZ;
    for (int second = 0; second <= 6; ++second) {
        alarmX.push_back(At(second, second == 6 ? 0.0 : (second % 2 ? 2.4 : -2.4), lws::SpanType::Stepped));
        alarmZ.push_back(At(second, (second == 6 ? 38.0 : 6.0 + 6.0 * second) + kOrigin.z, lws::SpanType::Stepped));
    }
    alarm.channels[0] = Curve(alarmX);
    alarm.channels[2] = Curve(alarmZ);
    kit.Light({"Alarm", {1.0f, 0.18f, 0.1f}, false, 2, 8.0, alarm});
    kit.Light({"Kalt", {0.12f, 0.16f, 0.3f}, true, 0, 0.0, Still({0.35f, 1.0f, -0.4f})});

    Motion camera = Still(World(0, 1.75f, 0));
    camera.channels[0] = Even(kLength, {0, 0.35, -0.3, 0.25, 0});
    camera.channels[1] = Even(kLength, {1.75 + kOrigin.y, 1.85 + kOrigin.y, 1.7 + kOrigin.y, 1.85 + kOrigin.y, 1.9 + kOrigin.y});
    camera.channels[2] = Line(kCameraStart + kOrigin.z, kCameraEnd + kOrigin.z);
    kit.Camera("Kamera", camera, gazeId);

    ObjectOptions cached;
    cached.pointCache = PointCacheRef{kBannerCache, 0};
    kit.Object(banner, 1, Still({}), cached);
    kit.Object(monitor, 1, Still({}), {ParentRef{}, true});
    kit.Object(monitor, 2, Still({}));

    // The guard camera: high up at the end of the corridor, looking back
    // towards the entrance.
    const int watchId = kit.Null("Wachziel", Still(World(0, 1.2f, 8.0f)));
    kit.Camera("Wache", Still(World(0.6f, 3.6f, 41.0f)), watchId);

    // The monitor's picture: the scene through camera 2, 256 pixels square.
    kit.Action("ACTPIP", "Bildschirm 256", Still({}, {}, {2, 1, 1}));

    // Each gate hisses as it starts to lift (volume 75); the item is
    // re-armed half a second later.
    Motion hiss = Still({}, {}, {1.5f, 1, 1});
    std::vector<lws::Key> hissKeys = {At(0, 1, lws::SpanType::Stepped)};
    for (float z : {11.0f, 22.0f, 33.0f}) {
        hissKeys.push_back(At(GateLifts(z) - 0.005, -1, lws::SpanType::Stepped));
        hissKeys.push_back(At(GateLifts(z) + 0.5, 1, lws::SpanType::Stepped));
    }
    hiss.channels[7] = Curve(hissKeys);
    kit.Action("ACTSFX", kHissName, hiss);

    // The demo's main music (channel 0), muted while the scene plays, comes
    // back over the last two seconds.
    Motion comeback = Still({});
    comeback.channels[6] = Curve({At(0, 0, lws::SpanType::Linear), At(kLength - 2.0, 0, lws::SpanType::Linear),
                                  At(kLength, 1, lws::SpanType::Linear)});
    kit.Action("ACTMVOL", "0", comeback);

    SceneContent content{demo::kSceneFiles[demo::kSceneB3], kit.Bytes(), {}, {}, kit.summary()};
    AddObjects(content, {&hall, &pillar, &gate, &crystal, &core, &banner, &monitor});
    content.extras.push_back({kBannerCache, BannerCache(BannerMesh(0))});
    content.extras.push_back(EffectSample(kHissName, Hiss()));
    return content;
}

}  // namespace content
