// Point-cache records: the MD_Plug plugin line, its mdflag and filename.

#include "lws_test_support.h"

namespace {

using LwsPlugins = LwsTest;

TEST_F(LwsPlugins, MdPlugRecordsTheCacheFileAndStartFrame) {
    struct Case {
        std::string path;
        int startFrame;
        std::string stored;
    };
    // The stored name is what follows the last slash, backslash or colon, so "D:wave.mdd" loses
    // its drive although it has no separator. Start frames below zero are kept as they are.
    const Case cases[] = {
        {"wave.mdd", 120, "wave.mdd"},
        {"Caches/Sub/wave.mdd", 0, "wave.mdd"},
        {"C:\\Caches\\wave.mdd", -5, "wave.mdd"},
        {"D:wave.mdd", 7, "wave.mdd"},
        {"My Caches/wave.mdd", 1, "wave.mdd"},
        {"Caches/" + std::string(200, 'w'), 2, std::string(95, 'w')},  // cut to the record's 95 characters
    };
    // Every LoadObjectLayer line below loads cube.lwo, so the file has to be there before Load
    // mounts the directory.
    PutObject();
    lws::SceneWriter writer;
    // One object per case, in table order, so that objects[i] answers for cases[i].
    for (const Case& c : cases) writer.LoadObjectLayer(1, "cube.lwo").PointCache(c.path, c.startFrame);
    ASSERT_TRUE(Load(writer));
    ASSERT_EQ(scene.objectCount(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].path);
        const MddCache* cache = scene.objects[i]->mdd.get();
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->enabled, 1);
        EXPECT_EQ(cache->startFrame, cases[i].startFrame);
        EXPECT_EQ(std::string(cache->fileName), cases[i].stored);
        EXPECT_EQ(cache->sampleCount, 0);  // read later, with the object's precalculation
    }
}

TEST_F(LwsPlugins, OnlyTheThirdMdflagNumberCounts) {
    lws::SceneWriter writer;
    writer.AddNullObject("N").Plugin("DisplacementHandler", 1, "MD_Plug").MdFlag({9, 8, 120, 6, 5, 4});
    // With only two numbers there is no third one to take. The line is still accepted and the
    // start frame stays 0.
    writer.AddNullObject("M").Plugin("DisplacementHandler", 1, "MD_Plug").Line("mdflag 1 2");
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(scene.objects[0]->mdd->startFrame, 120);
    EXPECT_EQ(scene.objects[1]->mdd->startFrame, 0);
}

TEST_F(LwsPlugins, OtherPluginsMakeNoRecordAndASecondMdPlugReplacesTheFirst) {
    lws::SceneWriter writer;
    // The plugin name must match as a whole and in its case: neither the longer MD_Plugger nor
    // md_plug counts.
    writer.AddNullObject("Other").Plugin("DisplacementHandler", 1, "MD_Plugger").EndPlugin();
    writer.AddNullObject("Lower").Plugin("DisplacementHandler", 1, "md_plug").EndPlugin();
    writer.AddNullObject("Twice").PointCache("first.mdd", 30).Plugin("DisplacementHandler", 2, "MD_Plug");
    writer.AddLight().Plugin("LightHandler", 1, "DistantLight").EndPlugin();
    ASSERT_TRUE(Load(writer));
    EXPECT_EQ(scene.objects[0]->mdd, nullptr);
    EXPECT_EQ(scene.objects[1]->mdd, nullptr);
    const MddCache* replaced = scene.objects[2]->mdd.get();
    ASSERT_NE(replaced, nullptr);
    // The second MD_Plug line starts a new record. Nothing of the first, neither frame 30 nor its
    // file name, carries over.
    EXPECT_EQ(replaced->startFrame, 0);
    EXPECT_EQ(std::string(replaced->fileName), "");
}

TEST_F(LwsPlugins, CacheLinesWithoutMdPlugFailTheLoad) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        bool loads;
    };
    // Both kinds of line act on the latest object. If that object has no record the load fails,
    // even when an earlier object has one; if there is no object yet the line is ignored. Adding a
    // light does not change which object is the latest.
    const Case cases[] = {
        {"mdflag without the plugin", {"AddNullObject N", "mdflag 0 0 1 0 0 0"}, false},
        {"filename without the plugin", {"AddNullObject N", "filename a.mdd"}, false},
        {"filename of another plugin", {"AddNullObject N", "Plugin Handler 1 Other", "filename a.mdd"}, false},
        {"the plugin belongs to an earlier object",
         {"AddNullObject N", "Plugin DisplacementHandler 1 MD_Plug", "AddNullObject M", "filename a.mdd"}, false},
        {"before any object: nothing to act on", {"mdflag 0 0 1 0 0 0", "filename a.mdd", "AddLight"}, true},
        {"after a light the object is still current",
         {"AddNullObject N", "Plugin DisplacementHandler 1 MD_Plug", "AddLight", "filename a.mdd"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene target;
        target.Attach(&system);
        lws::SceneWriter writer;
        for (const std::string& line : c.lines) writer.Line(line);
        // The camera marks the end of the file: it exists only if reading got past the cache
        // lines.
        writer.AddCamera();
        EXPECT_EQ(Load(writer, &target), c.loads);
        EXPECT_EQ(target.cameraCount(), c.loads ? 1u : 0u);
    }
}

}  // namespace
