#pragma once
// A small scene for the viewer's tests, built with the writers: a red,
// double-sided cube turning about y (one turn per 60 frames), a white
// directional light and a camera 6 units in front of it.

#include <cstdint>
#include <string>
#include <vector>

#include "lwo_writer/lwo_writer.h"
#include "lws/writer.h"

inline std::vector<uint8_t> RedCube() {
    lwo::ObjectWriter object;
    object.Tags({"Red"}).Layer(0, "cube");
    std::vector<lwo::Point> points;
    for (int i = 0; i < 8; ++i) points.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    object.Points(points);
    // Two triangles per side; both sides drawn, so their winding does not matter.
    const std::vector<std::array<uint32_t, 3>> triangles = {
        {0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
        {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3},
    };
    object.Triangles(triangles);
    std::vector<lwo::PolygonTag> tags;
    for (uint32_t f = 0; f < triangles.size(); ++f) tags.push_back({f, 0});
    object.SurfaceTags(tags);
    object.Surface("Red", lwo::SurfaceBody().Color(0.9f, 0.1f, 0.1f).Diffuse(1.0f).Sides(3));
    return object.Build();
}

inline lws::Envelope Keys(std::vector<lws::Key> keys) {
    lws::Envelope envelope;
    envelope.keys = std::move(keys);
    return envelope;
}

inline lws::Envelope Still(double value) { return Keys({lws::MakeKey(value, 0.0)}); }

// `lastFrame`: the preview range's end, where the window mode loops.
inline std::string CubeScene(int lastFrame = 60) {
    lws::SceneWriter scene;
    scene.FramesPerSecond(30).PreviewFrames(0, lastFrame).LoadObjectLayer(1, "cube.lwo").ObjectMotion(9);
    for (int c = 0; c < 9; ++c) {
        if (c == 3) {
            // Heading: a full turn over two seconds, linear.
            scene.Channel(c, Keys({lws::MakeKey(0.0, 0.0, lws::SpanType::Linear),
                                   lws::MakeKey(6.2831853, 2.0, lws::SpanType::Linear)}));
        } else {
            scene.Channel(c, Still(c >= 6 ? 1.0 : 0.0));
        }
    }
    scene.AddLight().LightName("Sun").LightType(2).LightColor(1, 1, 1).LightMotion(9);
    const double light[9] = {3, 4, -10, 0, 0, 0, 1, 1, 1};
    for (int c = 0; c < 9; ++c) scene.Channel(c, Still(light[c]));
    scene.AddCamera().CameraName("Camera").CameraMotion(6);
    const double camera[6] = {0, 0.5, -6, 0, 0, 0};
    for (int c = 0; c < 6; ++c) scene.Channel(c, Still(camera[c]));
    return scene.Text();
}
