// The packed module loads with libopenmpt as an Impulse Tracker song long
// enough for the script, whose phases wait for orders up to 14.

#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <string>

#include "app/demo_files.h"
#include "content_test_support.h"

namespace {

TEST(DemoModule, LoadsAsAnImpulseTrackerSongWithAtLeastSixteenOrders) {
    const content::NamedFile* module = contenttest::Find(contenttest::FastFiles(), demo::kMusicFile);
    ASSERT_NE(module, nullptr);
    int error = 0;
    const char* message = nullptr;
    openmpt_module* song = openmpt_module_create_from_memory2(module->bytes.data(), module->bytes.size(), nullptr,
                                                              nullptr, nullptr, nullptr, &error, &message, nullptr);
    ASSERT_NE(song, nullptr) << (message ? message : "no message");
    const char* type = openmpt_module_get_metadata(song, "type");
    EXPECT_STREQ(type, "it");
    openmpt_free_string(type);
    EXPECT_GE(openmpt_module_get_num_orders(song), 16);
    EXPECT_GT(openmpt_module_get_duration_seconds(song), 0.0);
    openmpt_module_destroy(song);
    if (message) openmpt_free_string(message);
}

}  // namespace
