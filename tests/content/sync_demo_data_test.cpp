// The sync demo that make_demo_data --sync writes, read back as a player
// would: the data file mounts, its manifest names files it holds, the
// module plays once for 40 to 60 seconds, and the Rocket document keys
// every track the player reads, its flashes on the drums and its cuts on
// the beat.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "message_box_recorder.h"
#include "openmpt_reader.h"
#include "sync/rocket_files.h"
#include "gl_offscreen.h"
#include "sound/sound_library.h"
#include "syncdemo/manifest.h"
#include "syncdemo/sync_demo.h"
#include "system/fixed_gl_state.h"
#include "system/system.h"
#include "temp_dir.h"
#include "vfs/file_system.h"

namespace {

using musictest::LoadedModule;

int RunTool(const std::string& arguments) {
    const std::string command = std::string(MAKE_DEMO_DATA) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What make_demo_data --sync wrote, once for the whole program: every file
// of the mounted data file that the test opened, by name.
class SyncDemo {
public:
    static const SyncDemo& Get() {
        static const SyncDemo demo;
        return demo;
    }

    bool made = false;
    std::filesystem::path dataFile;
    std::filesystem::path looseDirectory;

    // The file's bytes from the mounted data file; empty when it is absent.
    std::vector<uint8_t> Read(const std::string& name) const {
        MessageBoxRecorder boxes;
        System system;
        FileSystem files(&system);
        std::vector<uint8_t> bytes;
        if (!files.Mount(SourceKind::DataFile, dataFile.c_str(), nullptr, 0)) return bytes;
        MemoryFile* file = files.Open(name.c_str());
        if (file != nullptr && file->present && file->name == name)
            bytes.assign(file->bytes.data(), file->bytes.data() + file->size);
        files.Close();
        return bytes;
    }

private:
    SyncDemo() {
        dataFile = directory_.path() / "A.DAT";
        looseDirectory = directory_.path() / "demo";
        made = RunTool("--sync " + dataFile.string() + " --dir " + looseDirectory.string()) == 0;
    }
    TempDir directory_;
};

using syncdemo::Manifest;
using syncdemo::PartEntry;
using syncdemo::PartKind;

const PartEntry* FindPart(const Manifest& manifest, const std::string& name) {
    for (const PartEntry& part : manifest.parts)
        if (part.name == name) return &part;
    return nullptr;
}

// The manifest as the player reads it; its refusal, if any.
std::string manifestError;

const Manifest& TheManifest() {
    static const Manifest manifest = [] {
        const std::vector<uint8_t> bytes = SyncDemo::Get().Read(syncdemo::kManifestName);
        Manifest read;
        if (!syncdemo::ParseManifest(bytes.data(), bytes.size(), &read, &manifestError)) read = Manifest{};
        return read;
    }();
    return manifest;
}

const std::vector<synctrack::Track>& TheTracks() {
    static const std::vector<synctrack::Track> tracks = [] {
        const std::vector<uint8_t> bytes = SyncDemo::Get().Read("demo.rocket");
        std::vector<synctrack::Track> read;
        std::string error;
        if (!synctrack::ReadDocument(bytes.data(), bytes.size(), "demo.rocket", &read, &error)) {
            ADD_FAILURE() << error;
            read.clear();
        }
        return read;
    }();
    return tracks;
}

const synctrack::Track* FindTrack(const std::string& name) {
    for (const synctrack::Track& track : TheTracks())
        if (track.Name() == name) return &track;
    return nullptr;
}

// The module's samples that start on each row of the song as heard (the
// orders one after the other), by sample name.
std::vector<std::set<std::string>> SamplesStartingOnEachRow(const LoadedModule& module) {
    std::vector<std::set<std::string>> rows;
    openmpt_module* song = module.Get();
    const int channels = openmpt_module_get_num_channels(song);
    for (int order = 0; order < openmpt_module_get_num_orders(song); ++order) {
        const int pattern = openmpt_module_get_order_pattern(song, order);
        for (int row = 0; row < openmpt_module_get_pattern_num_rows(song, pattern); ++row) {
            std::set<std::string>& started = rows.emplace_back();
            for (int channel = 0; channel < channels; ++channel) {
                const int note = module.Command(pattern, row, channel, OPENMPT_MODULE_COMMAND_NOTE);
                const int sample = module.Command(pattern, row, channel, OPENMPT_MODULE_COMMAND_INSTRUMENT);
                if (note >= 1 && note <= 120 && sample >= 1) started.insert(module.SampleName(sample - 1));
            }
        }
    }
    return rows;
}

const LoadedModule& TheModule() {
    static const LoadedModule module(SyncDemo::Get().Read(TheManifest().music));
    return module;
}

bool DrumStarts(const std::vector<std::set<std::string>>& rows, uint32_t row) {
    if (row >= rows.size()) return false;
    for (const char* drum : {"kick", "snare", "crash"})
        if (rows[row].count(drum) != 0) return true;
    return false;
}

TEST(SyncDemoData, MountsWithAManifestAndEveryFileItNames) {
    ASSERT_TRUE(SyncDemo::Get().made);
    const Manifest& manifest = TheManifest();
    EXPECT_TRUE(manifestError.empty()) << manifestError;
    ASSERT_FALSE(manifest.music.empty());
    ASSERT_GE(manifest.parts.size(), 4u);
    int scenes = 0, pictures = 0;
    std::set<std::string> names;
    for (const PartEntry& part : manifest.parts) {
        EXPECT_TRUE(names.insert(part.name).second) << "two parts named " << part.name;
        (part.kind == PartKind::Scene ? scenes : pictures) += 1;
    }
    EXPECT_GE(scenes, 2);
    EXPECT_LE(scenes, 4);
    EXPECT_GE(pictures, 2);
    EXPECT_LE(pictures, 3);

    std::vector<std::string> named{"demo.rocket", manifest.music};
    for (const PartEntry& part : manifest.parts) named.push_back(part.file);
    for (const std::string& name : named) {
        const std::vector<uint8_t> packed = SyncDemo::Get().Read(name);
        EXPECT_FALSE(packed.empty()) << name << " is not in the data file";
        // The loose copy is the same file.
        std::ifstream loose(SyncDemo::Get().looseDirectory / name, std::ios::binary);
        const std::vector<uint8_t> looseBytes{std::istreambuf_iterator<char>(loose), {}};
        EXPECT_EQ(looseBytes, packed) << name;
    }
}

TEST(SyncDemoData, ModuleLoadsAndPlaysOnceForFortyToSixtySeconds) {
    const LoadedModule& module = TheModule();
    ASSERT_TRUE(module.Ok()) << module.Error();
    EXPECT_EQ(module.Metadata("type"), "it");
    const double seconds = openmpt_module_get_duration_seconds(module.Get());
    EXPECT_GE(seconds, 40.0);
    EXPECT_LE(seconds, 60.0);
    // Played once: no order jumps back or breaks off, so the rows heard are
    // every pattern's rows in order.
    openmpt_module* song = module.Get();
    for (int order = 0; order < openmpt_module_get_num_orders(song); ++order) {
        const int pattern = openmpt_module_get_order_pattern(song, order);
        for (int row = 0; row < openmpt_module_get_pattern_num_rows(song, pattern); ++row)
            for (int channel = 0; channel < openmpt_module_get_num_channels(song); ++channel) {
                const std::string effect = module.Format(pattern, row, channel, OPENMPT_MODULE_COMMAND_EFFECT);
                EXPECT_TRUE(effect != "B" && effect != "C") << "order " << order << " row " << row << ": " << effect;
            }
    }
}

TEST(SyncDemoData, DocumentKeysEveryTrackThePlayerReads) {
    ASSERT_FALSE(TheTracks().empty());
    for (const char* name : {"part", "time", "fade", "flash", "volume"}) {
        const synctrack::Track* track = FindTrack(name);
        ASSERT_NE(track, nullptr) << name;
        EXPECT_FALSE(track->Empty()) << name;
    }
    const std::vector<std::set<std::string>> rows = SamplesStartingOnEachRow(TheModule());
    ASSERT_FALSE(rows.empty());
    for (const synctrack::Track& track : TheTracks())
        for (const synctrack::Key& key : track.Keys())
            EXPECT_LT(key.row, rows.size()) << track.Name() << ": a key after the song's end";
    // Fades and the volume stay within 0..1 at their keys.
    for (const char* name : {"fade", "flash", "volume"})
        for (const synctrack::Key& key : FindTrack(name)->Keys())
            EXPECT_TRUE(key.value >= 0.0f && key.value <= 1.0f) << name << " row " << key.row << ": " << key.value;
    // The picture fades in from black and out to it, and the music out.
    EXPECT_EQ(FindTrack("fade")->Value(0.0), 1.0);
    EXPECT_EQ(FindTrack("fade")->Value(static_cast<double>(rows.size())), 1.0);
    EXPECT_LT(FindTrack("fade")->Value(static_cast<double>(rows.size()) / 2), 1.0);
    EXPECT_EQ(FindTrack("volume")->Value(0.0), 1.0);
    EXPECT_EQ(FindTrack("volume")->Value(static_cast<double>(rows.size())), 0.0);
}

// Reads the scene file's item names: cameras, lights and null objects.
std::set<std::string> ItemNames(const std::string& sceneFile) {
    const std::vector<uint8_t> bytes = SyncDemo::Get().Read(sceneFile);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::set<std::string> names;
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string keyword, name;
        words >> keyword >> std::ws;
        std::getline(words, name);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        if (keyword == "CameraName" || keyword == "LightName" || keyword == "AddNullObject") names.insert(name);
    }
    return names;
}

TEST(SyncDemoData, ItemChannelTracksNameAnItemOfTheirPartsScene) {
    const std::set<std::string> channels{"position.x", "position.y", "position.z", "heading", "pitch",
                                         "bank",       "scale.x",    "scale.y",    "scale.z"};
    int itemTracks = 0;
    for (const synctrack::Track& track : TheTracks()) {
        const size_t colon = track.Name().find(':');
        if (colon == std::string::npos) continue;
        const std::string part = track.Name().substr(0, colon);
        const std::string rest = track.Name().substr(colon + 1);
        const size_t dot = rest.find('.');
        ASSERT_NE(dot, std::string::npos) << track.Name();
        const std::string item = rest.substr(0, dot), channel = rest.substr(dot + 1);
        EXPECT_EQ(channels.count(channel), 1u) << track.Name();
        const PartEntry* owner = FindPart(TheManifest(), part);
        ASSERT_NE(owner, nullptr) << track.Name() << ": no part named " << part;
        EXPECT_EQ(owner->kind, PartKind::Scene) << track.Name();
        EXPECT_EQ(ItemNames(owner->file).count(item), 1u) << track.Name() << ": " << owner->file << " has no " << item;
        EXPECT_GE(track.Keys().size(), 8u) << track.Name() << " hardly moves";
        ++itemTracks;
    }
    EXPECT_GE(itemTracks, 1);
}

TEST(SyncDemoData, EveryFullFlashIsOnADrumHit) {
    const std::vector<std::set<std::string>> rows = SamplesStartingOnEachRow(TheModule());
    const synctrack::Track* flash = FindTrack("flash");
    ASSERT_NE(flash, nullptr);
    int full = 0;
    for (const synctrack::Key& key : flash->Keys()) {
        if (key.value != 1.0f) continue;
        ++full;
        EXPECT_TRUE(DrumStarts(rows, key.row)) << "flash on row " << key.row << " with no drum";
        // It dies away within a few rows.
        EXPECT_EQ(key.interpolation, synctrack::Interpolation::Linear) << key.row;
        EXPECT_LT(flash->Value(key.row + 3.0), 0.5) << key.row;
    }
    EXPECT_GE(full, 8);
    // Between the spikes the picture is not washed out.
    for (uint32_t row = 0; row < rows.size(); ++row) {
        bool spiking = false;
        for (const synctrack::Key& key : flash->Keys()) spiking = spiking || (key.value > 0.0f && key.row <= row && row < key.row + 4);
        if (!spiking) {
            EXPECT_EQ(flash->Value(row), 0.0) << "row " << row;
        }
    }
}

TEST(SyncDemoData, PartCutsShowExistingPartsOnBarLinesOrDrumHits) {
    const std::vector<std::set<std::string>> rows = SamplesStartingOnEachRow(TheModule());
    const synctrack::Track* part = FindTrack("part");
    ASSERT_NE(part, nullptr);
    const int parts = static_cast<int>(TheManifest().parts.size());
    std::set<int> shown;
    for (const synctrack::Key& key : part->Keys()) {
        const int index = static_cast<int>(std::floor(key.value));
        EXPECT_TRUE(index >= 0 && index < parts) << "row " << key.row << " shows part " << key.value;
        EXPECT_EQ(key.interpolation, synctrack::Interpolation::Step) << key.row;
        EXPECT_TRUE(key.row % 16 == 0 || DrumStarts(rows, key.row)) << "a cut off the beat on row " << key.row;
        shown.insert(index);
    }
    EXPECT_EQ(static_cast<int>(shown.size()), parts) << "a part that is never shown";
}

TEST(SyncDemoData, TimeGivesEverySceneItsFrameTheCubeAtItsPaceTheNameBackwardsToo) {
    // Once `time` has keys it gives every scene shown its frame: the cube's
    // stretches run forward near the clock's pace (rows of 0.12 s, engine
    // frames of 33 ms), the name's run backwards somewhere.
    const synctrack::Track* part = FindTrack("part");
    const synctrack::Track* time = FindTrack("time");
    ASSERT_NE(part, nullptr);
    ASSERT_NE(time, nullptr);
    ASSERT_FALSE(time->Empty());
    constexpr double kFramesPerRow = 0.12 * 1000.0 / 33.0;
    const auto& cuts = part->Keys();
    bool backwards = false;
    int cubeStretches = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const PartEntry& shown = TheManifest().parts[static_cast<size_t>(cuts[i].value)];
        if (shown.kind != PartKind::Scene) continue;
        const uint32_t from = cuts[i].row, to = cuts[i + 1].row;
        for (uint32_t row = from; row + 1 < to; ++row) {
            const double step = time->Value(row + 1) - time->Value(row);
            if (shown.name == "cube") {
                EXPECT_GT(step, 0.5 * kFramesPerRow) << "row " << row << ": the cube stands or runs back";
                EXPECT_LT(step, 1.1 * kFramesPerRow) << "row " << row << ": the cube races";
            }
            backwards = backwards || step < 0.0;
        }
        if (shown.name == "cube") ++cubeStretches;
    }
    EXPECT_GE(cubeStretches, 3);
    EXPECT_TRUE(backwards);
}

TEST(SyncDemoData, ThePlayerLoadsItWithEveryTrackBoundAndShowsEachPart) {
    GlOffscreen gl(160, 120);
    ASSERT_TRUE(gl.ok()) << gl.error();
    SetFixedGlState();
    System system;
    System::SetDefaults(system.settings);
    system.settings.width = 160;
    system.settings.height = 120;
    system.SetFrameRate(30);
    ASSERT_TRUE(snd::Init(snd::OfflineOutput, 48000, snd::kDeviceFlags));
    std::FILE* messages = std::tmpfile();
    ASSERT_NE(messages, nullptr);
    {
        FileSystem files(&system);
        ASSERT_TRUE(files.Mount(SourceKind::DataFile, SyncDemo::Get().dataFile.c_str(), nullptr, 0));
        syncdemo::SyncDemo demo(system, messages);
        ASSERT_TRUE(demo.Load(files, "")) << demo.Error();
        demo.Start();
        // Through the whole song, a frame every quarter of a second: each part shows.
        std::set<int> shown;
        std::vector<float> sound(12000 * 2);
        while (demo.DrawFrame()) {
            shown.insert(demo.ShownPart());
            ASSERT_TRUE(snd::MixOffline(sound.data(), 12000));
        }
        EXPECT_EQ(shown.size(), TheManifest().parts.size());
        EXPECT_GT(demo.Row(), 300.0) << "it ends with its song";
    }
    snd::Free();
    // No track names a part or item the demo lacks.
    std::fflush(messages);
    EXPECT_EQ(std::ftell(messages), 0L);
    std::fclose(messages);
}

TEST(SyncDemoData, RefusesArgumentsItDoesNotKnow) {
    TempDir directory;
    const std::string out = (directory.path() / "A.DAT").string();
    for (const std::string& arguments : {std::string("--sync"), "--sync " + out + " --fast", "--sync " + out + " --dir"})
        EXPECT_EQ(RunTool(arguments), 2) << "arguments: " << arguments;
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
