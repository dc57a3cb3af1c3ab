// Tracks named PART:ITEM.CHANNEL: the name, the item found in a scene, and
// the channel held and given back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/scene.h"
#include "syncdemo/item_channels.h"

namespace {

using syncdemo::ItemChannel;
using syncdemo::ItemChannelName;
using syncdemo::ParseItemChannelName;

TEST(ItemChannelName, SplitsAtTheFirstColonAndBeforeTheChannel) {
    struct Case {
        const char* track;
        bool ok;
        const char* part;
        const char* item;
        int channel;
    };
    // The first colon ends the part, so "a:b:c.scale.z" has the item "b:c". The channel is taken
    // from the end, so "cube.lwo" keeps its dot. The refused names lack a colon, a part, an item,
    // the dot before the channel, or a known channel.
    const Case cases[] = {
        {"city:Camera.heading", true, "city", "Camera", 3},
        {"a:cube.lwo.position.x", true, "a", "cube.lwo", 0},
        {"a:b:c.scale.z", true, "a", "b:c", 8},
        {"a:My Light.position.y", true, "a", "My Light", 1},
        {"a:x.bank", true, "a", "x", 5},
        {"a:x.pitch", true, "a", "x", 4},
        {"part", false, "", "", 0},
        {"a:.heading", false, "", "", 0},
        {":x.heading", false, "", "", 0},
        {"a:heading", false, "", "", 0},
        {"a:x.rotation", false, "", "", 0},
        {"a:x.position.w", false, "", "", 0},
        {"a:xheading", false, "", "", 0},
    };
    for (const Case& c : cases) {
        ItemChannelName name;
        ASSERT_EQ(ParseItemChannelName(c.track, &name), c.ok) << c.track;
        // A refused name has no parts to compare; the blanks in its row are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(name.part, c.part) << c.track;
        EXPECT_EQ(name.item, c.item) << c.track;
        EXPECT_EQ(name.channel, c.channel) << c.track;
    }
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value.
ItemChannelName Named(const std::string& track) {
    ItemChannelName name;
    EXPECT_TRUE(ParseItemChannelName(track, &name)) << track;
    return name;
}

class ItemChannelScene : public ::testing::Test {
protected:
    // The items get their names in different ways: the cube from its file name, the pivot from
    // itemName, the camera and light from name. Only the cube's PositionX gets an envelope here,
    // so the tests can cover both a slot to restore and one to leave empty.
    void SetUp() override {
        cube = scene.AddObject();
        cube->fileName = "cube.lwo";
        cube->channels[PositionX] = std::make_unique<Envelope>();
        cube->channels[PositionX]->keys.resize(1);
        cube->channels[PositionX]->keys[0].value = 4.0f;
        null = scene.AddObject();
        null->itemName = "Pivot";
        camera = scene.AddCamera();
        camera->name = "Camera";
        light = scene.AddLight();
        light->name = "Sun";
    }
    Scene scene;
    // These point at items added to the scene above and are not freed here.
    SceneObject* cube = nullptr;
    SceneObject* null = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
};

TEST_F(ItemChannelScene, FindsItemsByTheirNamesAndHoldsTheTracksValue) {
    std::string why;
    // The object answers to its file name with and without the extension.
    for (const char* track : {"p:cube.position.x", "p:cube.lwo.position.x"}) {
        // Kept as an address, since giving back must return this very envelope, not a copy with
        // the same value.
        const Envelope* own = cube->channels[PositionX].get();
        ItemChannel channel(scene, Named(track), &why);
        ASSERT_TRUE(channel.Found()) << track << ": " << why;
        channel.Hold(1.5);
        EXPECT_NE(cube->channels[PositionX].get(), own);
        // The held value does not depend on time, so an arbitrary one will do.
        EXPECT_FLOAT_EQ(cube->channels[PositionX]->Evaluate(123.0f), 1.5f);
        // Holding again changes the value, and Release must still bring back the scene's envelope,
        // not the first held one.
        channel.Hold(-2.0);
        EXPECT_FLOAT_EQ(cube->channels[PositionX]->Evaluate(0.0f), -2.0f);
        channel.Release();
        EXPECT_EQ(cube->channels[PositionX].get(), own) << "the scene's own envelope back";
    }
    // Angles in degrees become the engine's radians; an empty slot is filled
    // while held and empty again after.
    {
        // The scope ends without a Release, so the destructor has to give the slot back.
        ItemChannel heading(scene, Named("p:Camera.heading"), &why);
        ASSERT_TRUE(heading.Found()) << why;
        // 90 degrees is pi/2, about 1.5708.
        heading.Hold(90.0);
        ASSERT_TRUE(camera->channels[Heading]);
        EXPECT_NEAR(camera->channels[Heading]->Evaluate(0.0f), M_PI / 2.0, 1e-6);
    }
    EXPECT_FALSE(camera->channels[Heading]) << "given back when the channel goes";
    ItemChannel scale(scene, Named("p:Pivot.scale.y"), &why);
    EXPECT_TRUE(scale.Found()) << why;
    ItemChannel sun(scene, Named("p:Sun.position.z"), &why);
    EXPECT_TRUE(sun.Found()) << why;
}

TEST_F(ItemChannelScene, SaysWhyWhenThereIsNoSuchItemOrChannel) {
    struct Case {
        const char* track;
        const char* why;
    };
    // "cub" shows that the beginning of a name is not enough. In the last two rows the item exists
    // but its kind lacks the channel, and the reason says so.
    const Case cases[] = {
        {"p:nothing.heading", "no item named \"nothing\" in the scene"},
        {"p:cub.position.x", "no item named \"cub\" in the scene"},
        {"p:Camera.scale.x", "a camera has no scale.x channel"},
        {"p:Sun.heading", "a light only moves; it has no heading channel"},
    };
    for (const Case& c : cases) {
        std::string why;
        ItemChannel channel(scene, Named(c.track), &why);
        EXPECT_FALSE(channel.Found()) << c.track;
        EXPECT_EQ(why, c.why) << c.track;
        channel.Hold(1.0);  // nothing to hold: no effect
    }
}

TEST_F(ItemChannelScene, AMovedChannelGivesBackOnceWhereverItGoes) {
    std::string why;
    const Envelope* own = cube->channels[PositionX].get();
    // Holds the channels by value, so growing the vector moves them.
    std::vector<ItemChannel> channels;
    channels.emplace_back(scene, Named("p:cube.position.x"), &why);
    channels.front().Hold(3.0);
    // Twenty more elements outgrow the vector's storage, so the holding channel is moved and its
    // old object destroyed.
    for (int i = 0; i < 20; ++i) channels.emplace_back(scene, Named("p:Sun.position.x"), &why);  // moves the first
    // Still 3: a moved-from channel that gave back on destruction would already have restored the
    // scene's 4.
    EXPECT_FLOAT_EQ(cube->channels[PositionX]->Evaluate(0.0f), 3.0f);
    // Destroys the channel at its final place, which is when the envelope goes back.
    channels.clear();
    EXPECT_EQ(cube->channels[PositionX].get(), own);
}

}  // namespace
