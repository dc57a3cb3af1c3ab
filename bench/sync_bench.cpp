// The per-frame cost of sync tracks beside the scene frame of frame_bench,
// measured in the same run: a document of 200 tracks with 2,000 keys each,
// the keys then sent by an editor over the loopback link, every track read
// at a new row each frame, and the link's per-frame poll with the editor
// idle. Target: the sync work under 2 % of the scene frame.
//     sync_bench [frames]

#include <GL/gl.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_scene.h"
#include "music/demo_music.h"
#include "sound/song_rows.h"
#include "scene/scene.h"
#include "sync/protocol.h"
#include "sync/sync_tracks.h"
#include "system/fixed_gl_state.h"
#include "system/platform/egl_pbuffer.h"
#include "system/system.h"
#include "vfs/file_system.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Together 400,000 keys, the exact total main demands before it starts timing.
constexpr int kTracks = 200;
constexpr int kKeys = 2000;

// Sorts its own copy, so the caller's samples keep their order. For an even count it takes the
// upper of the two middle values, index 300 of 600. The list must not be empty.
double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A track as plain data, the common source of both the document file and the editor's answers.
struct Keyed {
    std::string name;
    std::vector<synctrack::Key> keys;
};

// The fixed seed gives the same tracks on each run, so timings can be compared between runs.
std::vector<Keyed> MakeTracks() {
    std::mt19937 random(7);
    std::vector<Keyed> tracks(kTracks);
    for (int t = 0; t < kTracks; ++t) {
        // Ten tracks share a group: track 57 becomes "group5:track57".
        tracks[t].name = "group" + std::to_string(t / 10) + ":track" + std::to_string(t);
        uint32_t row = 0;
        for (int k = 0; k < kKeys; ++k) {
            // Steps of 1 to 8 keep the rows strictly rising without duplicates. After 2,000 keys
            // the row is at most 16,000, inside the 20,000 rows the document declares.
            row += 1 + random() % 8;
            tracks[t].keys.push_back({row, static_cast<float>(random() % 20000) / 100.0f,
                                      static_cast<synctrack::Interpolation>(random() % 4)});
        }
    }
    return tracks;
}

// Values lie between 0 and 199.99 in steps of a hundredth, so the stream's default six significant
// digits write them without loss.
void WriteDocument(const fs::path& path, const std::vector<Keyed>& tracks) {
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sync rows=\"20000\">\n<tracks>\n";
    for (const Keyed& track : tracks) {
        out << "<track name=\"" << track.name << "\" folded=\"0\" muteKeyCount=\"0\" color=\"ff808080\">\n";
        for (const synctrack::Key& key : track.keys)
            out << "<key row=\"" << key.row << "\" value=\"" << key.value << "\" interpolation=\""
                << static_cast<int>(key.interpolation) << "\"/>\n";
        out << "</track>\n";
    }
    out << "</tracks>\n</sync>\n";
}

// An editor on the loopback address: greets, answers every GET_TRACK with
// its keys, then only reads what the program sends.
class Editor {
public:
    // The address leaves the port at 0, so the system picks a free one, which getsockname then
    // reads back for Port(). The socket is already listening when the thread starts, so a client
    // may connect as soon as the constructor returns. Only a reference to the tracks is kept, so
    // they must outlive the editor.
    explicit Editor(const std::vector<Keyed>& tracks) : tracks_(tracks) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters: the shutdowns wake a thread blocked in accept4 or recv, the join waits
    // for it to leave, and only then are the descriptors closed, so none is closed while Serve may
    // still use it.
    ~Editor() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        if (client_ >= 0) ::close(client_);
    }
    uint16_t Port() const { return port_; }
    // Counts the tracks answered, not the keys that have arrived at the other end, so main checks
    // those separately.
    bool Sent() const { return sent_.load() == kTracks; }

private:
    // recv may hand over fewer bytes than asked, so this loops until the whole size is there.
    // False means the connection closed or failed; a size of 0 succeeds at once.
    bool ReadAll(void* data, size_t size) {
        auto* bytes = static_cast<uint8_t*>(data);
        while (size > 0) {
            const ssize_t got = ::recv(client_, bytes, size, 0);
            if (got <= 0) return false;
            bytes += got;
            size -= static_cast<size_t>(got);
        }
        return true;
    }
    // Runs on the editor's own thread: accept one client, exchange greetings, then answer
    // commands. It ends when a read fails or a command is neither SetRow nor GetTrack.
    void Serve() {
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client_ < 0) return;
        // The size less one leaves out the text's terminating zero, which is not sent over the
        // link.
        char greeting[sizeof synctrack::kClientGreeting - 1];
        if (!ReadAll(greeting, sizeof greeting)) return;
        ::send(client_, synctrack::kEditorGreeting, sizeof synctrack::kEditorGreeting - 1, MSG_NOSIGNAL);
        while (!stop_) {
            uint8_t command;
            if (!ReadAll(&command, 1)) return;
            if (command == static_cast<uint8_t>(synctrack::Command::SetRow)) {
                // The row is not used, but its four bytes must be taken off the stream, or the
                // next read would mistake them for a command.
                uint8_t row[4];
                if (!ReadAll(row, 4)) return;
                continue;
            }
            uint8_t length[4];
            if (command != static_cast<uint8_t>(synctrack::Command::GetTrack) || !ReadAll(length, 4)) return;
            // The length arrives with its highest byte first: bytes 0, 0, 1, 2 mean 258.
            const uint32_t size = static_cast<uint32_t>(length[0]) << 24 | length[1] << 16 | length[2] << 8 | length[3];
            std::string name(size, '\0');
            if (!ReadAll(name.data(), size)) return;
            // The answer follows the order of the requests, not the name: the first request gets
            // tracks_[0], the next tracks_[1]. The name is read only to move past it.
            const uint32_t index = sent_.load();
            // A track's keys are gathered into one buffer and sent with one call instead of 2,000
            // small ones.
            std::vector<uint8_t> out;
            synctrack::EditorMessage message;
            message.command = synctrack::Command::SetKey;
            message.track = index;
            for (const synctrack::Key& key : tracks_[index].keys) {
                message.key = key;
                const std::vector<uint8_t> bytes = synctrack::EncodeEditorMessage(message);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
            ::send(client_, out.data(), out.size(), MSG_NOSIGNAL);
            // Raised only after the send, so Sent() cannot turn true before the last track has
            // been handed to the socket.
            sent_ = index + 1;
        }
    }

    const std::vector<Keyed>& tracks_;
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
    // Written by one thread and read by the other, hence atomic, like stop_.
    std::atomic<int> sent_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    // A missing, non-numeric, zero or negative argument falls back to 600 frames.
    const int frames = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 600;
    offscreen::EglPbuffer pbuffer(640, 480);
    if (!pbuffer.ok()) {
        std::fprintf(stderr, "sync_bench: %s\n", pbuffer.error().c_str());
        return 1;
    }
    SetFixedGlState();
    // The process id keeps runs at the same time out of each other's files.
    const fs::path directory = fs::temp_directory_path() / ("sync_bench_" + std::to_string(::getpid()));
    fs::create_directories(directory);
    std::string error;
    System system;
    SetUpBenchSystem(system, 640, 480);
    FileSystem fileSystem(&system);
    Scene scene;
    if (WriteBenchScene(directory, error) == 0 || !LoadBenchScene(directory, system, fileSystem, scene)) {
        std::fprintf(stderr, "sync_bench: the scene did not load %s\n", error.c_str());
        fs::remove_all(directory);
        return 1;
    }

    // Timing a song's rows (once per module, when a row clock is made).
    const std::vector<uint8_t> module = music::ComposeDemoModule(false);
    const auto timeStart = Clock::now();
    const auto songRows = snd::SongRows::Build(module.data(), module.size());
    const double timeRowsMs = std::chrono::duration<double, std::milli>(Clock::now() - timeStart).count();
    if (!songRows) return 1;
    std::printf("song rows: the demo's module (%.1f s, %zu rows) timed in %.1f ms\n", songRows->EndSeconds(),
                songRows->Count(), timeRowsMs);

    const std::vector<Keyed> keyed = MakeTracks();
    const fs::path document = directory / "bench.rocket";
    WriteDocument(document, keyed);
    synctrack::SyncTracks tracks;
    const auto readStart = Clock::now();
    const bool read = tracks.OpenDocument(document.string());
    const double readMs = std::chrono::duration<double, std::milli>(Clock::now() - readStart).count();
    // The scene is loaded and the document read by now, so the files can go. Doing it before the
    // check also cleans up when the reading failed.
    fs::remove_all(directory);
    if (!read) return 1;
    std::vector<const synctrack::Track*> asked;
    // Asked for in the order of keyed, because the editor answers by order. The pointers are used
    // until the end of the run.
    for (const Keyed& track : keyed) asked.push_back(&tracks.GetTrack(track.name));

    // Declared after keyed and so destroyed before it, which its thread needs as it reads those
    // tracks by reference.
    Editor editor(keyed);
    tracks.ConnectEditor("127.0.0.1", editor.Port());
    synctrack::FixedRateRowClock clock(8.0, &system);
    // Connected, and every key received, before timing.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Update has to be called while waiting, as it drives the program's side of the link. Passing
    // the deadline only ends the loop; the key count below decides whether the run goes on.
    while ((!tracks.EditorConnected() || !editor.Sent() || asked.back()->Keys().size() < kKeys) &&
           Clock::now() < deadline) {
        tracks.Update(clock);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    size_t keys = 0;
    for (const synctrack::Track* track : asked) keys += track->Keys().size();
    // Timing a partly filled set would make the sync work look cheaper than it is, so any other
    // total ends the run.
    if (keys != static_cast<size_t>(kTracks) * kKeys) {
        std::fprintf(stderr, "sync_bench: the editor's keys did not all arrive (%zu)\n", keys);
        return 1;
    }

    // The frames: scene frames and sync frames in blocks, so that a busy
    // moment of the machine falls on both.
    std::vector<double> sceneMs, syncUs;
    float time = 0.0f;
    double sink = 0.0;
    std::mt19937 random(3);
    const int block = 25;
    // Whole blocks are run, so the count is rounded up to a multiple of 25: asking for 610 frames
    // gives 625 of each kind.
    while (static_cast<int>(sceneMs.size()) < frames) {
        for (int i = 0; i < block; ++i) {
            const auto start = Clock::now();
            glClearColor(0, 0, 0, 0);
            system.Clear();
            scene.Render(time);
            pbuffer.Swap();
            // Waits until GL has finished, so the sample covers the drawing itself and not just
            // the queueing of commands.
            glFinish();
            sceneMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            // Wraps from 119 back to 0, which keeps the time inside the scene's animation.
            time = std::fmod(time + 1.0f, static_cast<float>(kBenchSceneFrames));
        }
        for (int i = 0; i < block; ++i) {
            // A new row each frame, anywhere in the tracks (a seek).
            system.SetTime(static_cast<float>(random() % 100000) / 10.0f);
            // The clock starts after the new time is set, so choosing the row is not part of the
            // sample.
            const auto start = Clock::now();
            tracks.Update(clock);
            for (const synctrack::Track* track : asked) sink += tracks.Value(*track);
            syncUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    const double scene_ = Median(sceneMs), sync = Median(syncUs);
    std::printf("document: %d tracks x %d keys, read in %.1f ms; keys then sent by the editor over the link\n", kTracks,
                kKeys, readMs);
    std::printf("scene frame (frame_bench's scene, 640x480): median %.3f ms over %zu frames\n", scene_,
                sceneMs.size());
    std::printf("sync frame (link poll, editor idle, %d values at a new row): median %.1f us over %zu frames\n",
                kTracks, sync, syncUs.size());
    // Sync is in microseconds and the scene in milliseconds, so dividing by 1,000 and multiplying
    // by 100 comes to dividing by 10. For example, 20 us beside 4 ms is 0.5 %.
    std::printf("sync / scene frame: %.3f %% (target: under 2 %%)\n", sync / 10.0 / scene_);
    // The values read are used, so the reading is not optimised away.
    if (std::isnan(sink)) std::printf("(a value was not a number)\n");
    return 0;
}
