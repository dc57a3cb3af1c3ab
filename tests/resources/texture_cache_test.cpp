/*
 * Checks how a texture cache turns picture names into shared GL textures and links them to the
 * layers of scene surfaces. Tests build surfaces whose layers carry picture names, register their
 * scenes as clients, add the wanted names and then call Load, which creates the textures and
 * resolves the layers. Pictures are small BMP files written to a temporary directory that is
 * mounted as the file system. The GL calls depend on the offscreen context the fixture holds, and
 * results are read from the cache, the layers or GL itself.
 */
#include <gtest/gtest.h>

#include <FreeImage.h>
#include <GL/gl.h>

#include <string>
#include <vector>

#include "resources/texture.h"
#include "resources/texture_cache.h"
#include "scene/scene.h"
#include "tests/support/gl_offscreen.h"
#include "tests/support/temp_dir.h"
#include "vfs/file_system.h"

namespace {

// A one-colour BMP of w x h written into the directory.
void WritePicture(const TempDir& dir, const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    // The bitmap is 24-bit and is saved as BMP whatever extension the name has.
    FIBITMAP* bitmap = FreeImage_Allocate(w, h, 24);
    // RGBQUAD lists blue first, so the arguments go in reversed; the last byte is its reserved
    // field.
    RGBQUAD color{b, g, r, 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) FreeImage_SetPixelColor(bitmap, x, y, &color);
    FreeImage_Save(FIF_BMP, bitmap, (dir.path() / name).c_str(), 0);
    FreeImage_Unload(bitmap);
}

// Gives a new surface one layer per name, in order: layer 0 is the colour picture and layer 1,
// when given, the transparency picture. The list must not be longer than the surface's layer
// array, as nothing here checks it. The scene owns the surface.
Surface* AddSurface(Scene& scene, std::vector<std::string> images) {
    Surface* surface = scene.AddSurface();
    for (size_t i = 0; i < images.size(); ++i) {
        surface->layers[i] = std::make_unique<TextureLayer>();
        surface->layers[i]->imageName = images[i];
    }
    surface->layerCount = static_cast<uint32_t>(images.size());
    return surface;
}

// Null until a load has matched the layer's name to a texture.
Texture* TextureOf(Surface* surface, int layer = 0) { return surface->layers[layer]->texture; }

// Alpha of texel (0,0) of a texture's level 0.
int AlphaOf(uint32_t glName) {
    glBindTexture(GL_TEXTURE_2D, glName);
    // Room for 4 x 4 RGBA texels, 64 bytes. glGetTexImage writes the whole level, so a texture
    // larger than 4 x 4 would overrun this buffer.
    std::vector<uint8_t> rgba(4 * 4 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba[3];
}

// Members are destroyed in reverse order, so the GL context, declared first, outlives the cache
// and its textures.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        WritePicture(dir, "wood.jpg", 4, 4, 200, 100, 50);  // a BMP under a JPEG name: content decides
        WritePicture(dir, "BX.JPG", 4, 4, 10, 20, 30);
        WritePicture(dir, "B", 4, 4, 1, 2, 3);
        WritePicture(dir, "white.bmp", 4, 4, 255, 255, 255);
        WritePicture(dir, "grey.bmp", 4, 4, 128, 128, 128);
        WritePicture(dir, "red.bmp", 4, 4, 255, 0, 0);
        ASSERT_TRUE(files.Mount(SourceKind::Directory, dir.path().c_str(), nullptr, 0));
    }
    void TearDown() override {
        // Runs while the context and the mounted files still exist; googletest calls TearDown even
        // when an assertion in SetUp failed.
        cache.Release();
        files.Close();
    }

    GlOffscreen gl{16, 16};
    TempDir dir;
    FileSystem files{nullptr};
    TextureCache cache;
};

TEST_F(TextureCacheTest, NamesDifferingInCaseShareOneTextureNamedAsTheFirst) {
    Scene scene;
    cache.AddClient(scene.AsTextureClient());
    Surface* a = AddSurface(scene, {"wood.jpg"});
    Surface* b = AddSurface(scene, {"WOOD.JPG"});
    Surface* c = AddSurface(scene, {"Wood.Jpg"});
    for (const char* name : {"wood.jpg", "WOOD.JPG", "Wood.Jpg"}) cache.AddName(name);
    EXPECT_TRUE(cache.Load(&files));
    ASSERT_EQ(cache.textureCount(), 1u);
    EXPECT_EQ(*cache.textures[0]->fileName, "wood.jpg");
    EXPECT_EQ(TextureOf(a), cache.textures[0]);
    EXPECT_EQ(TextureOf(b), cache.textures[0]);
    EXPECT_EQ(TextureOf(c), cache.textures[0]);
    EXPECT_FALSE(a->layers[0]->imageName) << "a resolved layer lets go of its name";
    EXPECT_EQ(cache.textures[0]->width, 4) << "loaded";
    EXPECT_EQ(cache.textures[0]->bitmap, nullptr) << "the decoded picture is freed after upload";
}

TEST_F(TextureCacheTest, TenSurfacesInThreeScenesShareOneGlName) {
    Scene scenes[3];
    std::vector<Surface*> surfaces;
    for (int i = 0; i < 10; ++i) {
        // Ten surfaces over three scenes: the first gets four, the others three each.
        surfaces.push_back(AddSurface(scenes[i % 3], {"white.bmp"}));
        cache.AddName("white.bmp");
    }
    for (Scene& scene : scenes) cache.AddClient(scene.AsTextureClient());
    cache.Load(&files);
    ASSERT_EQ(cache.textureCount(), 1u);
    for (Surface* surface : surfaces) {
        ASSERT_NE(TextureOf(surface), nullptr);
        EXPECT_EQ(TextureOf(surface)->glName, cache.textures[0]->glName);
    }
}

TEST_F(TextureCacheTest, LayerNamesMatchTexturesByPrefixInOrder) {
    Scene scene;
    cache.AddClient(scene.AsTextureClient());
    // The texture's name must begin with the layer's name, ignoring case. Both BX.JPG and B fit
    // "b", and the one added first wins over the exact match.
    Surface* surface = AddSurface(scene, {"b"});
    Surface* unknown = AddSurface(scene, {"nothing.png"});
    cache.AddName("BX.JPG");
    cache.AddName("B");
    cache.Load(&files);
    ASSERT_EQ(cache.textureCount(), 2u);
    EXPECT_EQ(TextureOf(surface), cache.textures[0]) << "BX.JPG begins with b";
    EXPECT_EQ(TextureOf(unknown), nullptr);
    EXPECT_EQ(*unknown->layers[0]->imageName, "nothing.png") << "an unmatched layer keeps its name";
}

TEST_F(TextureCacheTest, MissingPictureGetsANameAndNoPicture) {
    Scene scene;
    cache.AddClient(scene.AsTextureClient());
    Surface* surface = AddSurface(scene, {"absent.png"});
    cache.AddName("absent.png");
    // A missing picture does not make Load fail, and the layer is still linked to the pictureless
    // texture.
    EXPECT_TRUE(cache.Load(&files));
    ASSERT_EQ(cache.textureCount(), 1u);
    EXPECT_NE(cache.textures[0]->glName, 0u);
    EXPECT_EQ(cache.textures[0]->width, 0);
    EXPECT_EQ(TextureOf(surface), cache.textures[0]);
}

TEST_F(TextureCacheTest, NoReferencesMeansNothingHappens) {
    Scene scene;
    cache.AddClient(scene.AsTextureClient());
    // The picture exists, but its name was never added to the cache, so the layer stays
    // unresolved.
    Surface* surface = AddSurface(scene, {"white.bmp"});
    EXPECT_TRUE(cache.Load(&files));
    EXPECT_EQ(cache.textureCount(), 0u);
    EXPECT_EQ(*surface->layers[0]->imageName, "white.bmp");
}

TEST_F(TextureCacheTest, ReservedPictureNamesAreNeverHandedOut) {
    // Use up names so that the cache's would run through the reserved ones,
    // starting three names before them.
    std::vector<GLuint> used(TextureCache::FirstReservedName - 3);
    glGenTextures(static_cast<GLsizei>(used.size()), used.data());
    // Confirms that the names used up stop short of the reserved range, so the cache's own
    // requests have to cross it.
    ASSERT_LT(used.back(), TextureCache::FirstReservedName);
    Scene scene;
    cache.AddClient(scene.AsTextureClient());
    const char* names[] = {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"};
    // None of these pictures exist, which is enough here because a missing one still gets a GL
    // name. "n1" and "n10" stay separate: sharing needs the whole name to match, not a prefix.
    for (const char* name : names) cache.AddName(name);
    cache.Load(&files);
    ASSERT_EQ(cache.textureCount(), 10u);
    for (Texture* texture : cache.textures) {
        const uint32_t name = texture->glName;
        EXPECT_TRUE(name < TextureCache::FirstReservedName || name > TextureCache::LastReservedName) << name;
    }
}

TEST_F(TextureCacheTest, AlphaBuildsFollowTheCombinedRule) {
    Scene scene;
    cache.AddClient(scene.AsTextureClient());
    // Two surfaces pair wood with different transparency pictures: the later
    // build replaces the earlier one in the shared colour texture.
    AddSurface(scene, {"wood.jpg", "white.bmp"});
    AddSurface(scene, {"wood.jpg", "red.bmp"});
    // A third pairs another colour picture with the already combined white:
    // no build of its own.
    Surface* third = AddSurface(scene, {"BX.JPG", "white.bmp"});
    for (const char* name : {"wood.jpg", "white.bmp", "red.bmp", "BX.JPG"}) cache.AddName(name);
    cache.Load(&files);
    // Textures keep the order of AddName, so wood.jpg is first.
    Texture* wood = cache.textures[0];
    EXPECT_TRUE(wood->combined);
    // Pure red gives (255 + 0 + 0) / 3 = 85, where white would give 255.
    EXPECT_EQ(AlphaOf(wood->glName), 85) << "red's alpha replaced white's";
    Texture* bx = TextureOf(third);
    EXPECT_FALSE(bx->combined);
    EXPECT_EQ(AlphaOf(bx->glName), 255) << "an RGB texture reads back opaque";
}

}  // namespace
