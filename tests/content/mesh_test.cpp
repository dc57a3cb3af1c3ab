// Mesh builders: closed shapes are watertight with their fronts outside,
// flat shapes face where they should, and no point is left unused.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "content/meshes.h"

namespace {

using content::Mesh;
using content::V3;

// Positions rounded to a grid, so points that coincide compare equal.
using Key = std::tuple<long, long, long>;
Key KeyOf(V3 p) {
    return {std::lround(p.x * 10000.0f), std::lround(p.y * 10000.0f), std::lround(p.z * 10000.0f)};
}

// Every edge, by position, is used as often in one direction as in the
// other: the surface is closed and its triangles agree on which side is the
// front. (Voxels touching only along an edge use that edge twice each way.)
void ExpectClosedAndConsistent(const Mesh& mesh) {
    std::map<std::pair<Key, Key>, int> edges;
    for (const auto& t : mesh.triangles)
        for (int k = 0; k < 3; ++k) ++edges[{KeyOf(mesh.points[t[k]]), KeyOf(mesh.points[t[(k + 1) % 3]])}];
    for (const auto& [edge, count] : edges) {
        auto reverse = edges.find({edge.second, edge.first});
        ASSERT_NE(reverse, edges.end()) << "an edge has no neighbour: the surface is open";
        ASSERT_EQ(reverse->second, count) << "neighbouring triangles disagree about the front";
    }
}

// Volume enclosed, positive when the fronts face outwards.
float SignedVolume(const Mesh& mesh) {
    double volume = 0.0;
    for (const auto& t : mesh.triangles)
        volume += content::Dot(mesh.points[t[0]], content::Cross(mesh.points[t[1]], mesh.points[t[2]]));
    return static_cast<float>(volume / 6.0);
}

void ExpectEveryPointUsed(const Mesh& mesh) {
    std::set<uint32_t> used;
    for (const auto& t : mesh.triangles) used.insert(t.begin(), t.end());
    EXPECT_EQ(used.size(), mesh.points.size()) << "points no triangle uses would get no normal";
    EXPECT_TRUE(mesh.uvs.empty() || mesh.uvs.size() == mesh.points.size());
    EXPECT_EQ(mesh.tags.size(), mesh.triangles.size());
}

struct SolidCase {
    std::string name;
    std::function<Mesh()> build;
    float minVolume;
    float maxVolume;
};

void PrintTo(const SolidCase& c, std::ostream* out) { *out << c.name; }

class ClosedMesh : public testing::TestWithParam<SolidCase> {};

TEST_P(ClosedMesh, IsWatertightFacesOutAndUsesEveryPoint) {
    const Mesh mesh = GetParam().build();
    ASSERT_FALSE(mesh.triangles.empty());
    ExpectClosedAndConsistent(mesh);
    const float volume = SignedVolume(mesh);
    EXPECT_GE(volume, GetParam().minVolume);
    EXPECT_LE(volume, GetParam().maxVolume);
    ExpectEveryPointUsed(mesh);
}

constexpr float kSphere = 4.18879f;  // 4/3 pi

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedMesh,
    testing::Values(
        SolidCase{"Box", [] { return content::Box({1, 2, 3}, 3, false, 0); }, 47.99f, 48.01f},
        SolidCase{"BoxWithUvs", [] { return content::Box({1, 1, 1}, 4, true, 0); }, 7.99f, 8.01f},
        SolidCase{"Sphere", [] { return content::Sphere(1, 24, 12, false, false, 0); }, 0.9f * kSphere, kSphere},
        SolidCase{"SphereWithUvs", [] { return content::Sphere(2, 16, 8, true, false, 0); }, 0.8f * 8 * kSphere,
                  8 * kSphere},
        SolidCase{"Sky", [] { return content::Sphere(1, 12, 6, true, true, 0); }, -kSphere, -0.7f * kSphere},
        SolidCase{"Torus", [] { return content::Torus(3, 0.5f, 32, 8, 0); }, 0.85f * 14.804f, 14.804f},
        SolidCase{"Rock", [] { return content::Rock(1, 7, 0); }, 0.3f * kSphere, 1.6f * kSphere},
        SolidCase{"Crystal", [] { return content::Crystal(1, 2, 1, 0); }, 2.0f, 3.0f},
        SolidCase{"VoxelR", [] { return content::VoxelGlyph('R', 1, 2, 0); }, 2 * 10.0f, 2 * 30.0f},
        SolidCase{"VoxelO", [] { return content::VoxelGlyph('O', 1, 1, 0); }, 10.0f, 30.0f},
        SolidCase{"VoxelZ", [] { return content::VoxelGlyph('Z', 0.5f, 1, 0); }, 0.25f * 10.0f, 0.25f * 30.0f}),
    [](const testing::TestParamInfo<SolidCase>& info) { return info.param.name; });

struct FlatCase {
    std::string name;
    std::function<Mesh()> build;
    V3 front;
};

void PrintTo(const FlatCase& c, std::ostream* out) { *out << c.name; }

class FlatMesh : public testing::TestWithParam<FlatCase> {};

TEST_P(FlatMesh, EveryTriangleFacesTheFront) {
    const Mesh mesh = GetParam().build();
    ASSERT_FALSE(mesh.triangles.empty());
    for (size_t i = 0; i < mesh.triangles.size(); ++i) {
        const V3 n = mesh.FaceNormal(i);
        EXPECT_NEAR(content::Dot(n, GetParam().front), 1.0f, 1e-4f) << "triangle " << i;
    }
    ExpectEveryPointUsed(mesh);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, FlatMesh,
    testing::Values(
        // Seen from the front, right and up: the front is up x right.
        FlatCase{"PanelTowardsMinusZ", [] { return content::Panel({}, {1, 0, 0}, {0, 1, 0}, 2, 2, true, 0); },
                 {0, 0, -1}},
        FlatCase{"PanelUp", [] { return content::Panel({}, {3, 0, 0}, {0, 0, 5}, 3, 5, false, 0); }, {0, 1, 0}},
        FlatCase{"PanelTowardsPlusX", [] { return content::Panel({}, {0, 0, 2}, {0, 1, 0}, 4, 1, false, 0); },
                 {1, 0, 0}},
        FlatCase{"Disc", [] { return content::Annulus(0, 5, 24, 3, {0, 1, 0}, false, 0); }, {0, 1, 0}},
        FlatCase{"DiscWithUvs", [] { return content::Annulus(0, 5, 24, 3, {0, 0, -1}, true, 0); }, {0, 0, -1}},
        FlatCase{"Ring", [] { return content::Annulus(1, 2, 16, 2, {0, -1, 0}, true, 0); }, {0, -1, 0}}),
    [](const testing::TestParamInfo<FlatCase>& info) { return info.param.name; });

TEST(Panel, CoordinatesRunLeftToRightAndBottomToTop) {
    // Facing -z: right is +x, up is +y.
    const Mesh panel = content::Panel({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, 1, 1, true, 0);
    for (size_t i = 0; i < panel.points.size(); ++i) {
        EXPECT_FLOAT_EQ(panel.uvs[i][0], (panel.points[i].x + 2) / 4);
        EXPECT_FLOAT_EQ(panel.uvs[i][1], (panel.points[i].y + 1) / 2);
    }
}

TEST(Mesh, MixingPointsWithAndWithoutCoordinatesIsRefused) {
    Mesh mesh;
    mesh.AddPoint({0, 0, 0}, 0.5f, 0.5f);
    EXPECT_THROW(mesh.AddPoint({1, 0, 0}), std::logic_error);
    Mesh plain = content::Box({1, 1, 1}, 1, false, 0);
    EXPECT_THROW(plain.Append(content::Box({1, 1, 1}, 1, true, 0)), std::logic_error);
}

}  // namespace
