// Writes the seed corpora: make_fuzz_corpus DIR writes DIR/<target>/<seed>.
// The seeds are small well-formed files from the project's writers and the
// shared real files, plus a few deliberately odd ones, so that mutation
// starts from inputs that reach deep into each reader.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "lwo_writer/lwo_writer.h"
#include "lws/writer.h"
#include "mdd/writer.h"
#include "sync/rocket_files.h"
#include "sync/protocol.h"
#include "tpf/writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Set once by main before any seed is written; Put builds every path from it.
fs::path root;

// Creates the target's directory on demand and replaces a seed of the same name. A stream that
// failed to open also fails the check after the write, so both cases end in the exception that
// main reports.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(root / target);
    std::ofstream out(root / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + (root / target / name).string());
}

Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

Bytes Fixture(const std::string& name) {
    std::ifstream in(fs::path(ROROZ_FIXTURES) / "lightwave" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives a well-formed entry. Callers that want a damaged one change single fields afterwards,
// which keeps the rest of the entry valid and lets a reader get as far as the damage.
tpf::Entry Entry(const std::string& name, Bytes content, bool compressed) {
    tpf::Entry entry;
    entry.name = name;
    entry.content = std::move(content);
    entry.compressed = compressed;
    return entry;
}

void DataFiles() {
    const Bytes scene = fuzz::SubScene();
    const Bytes object = fuzz::CubeObject(1.0f);
    Put("datafile", "packed.dat",
        tpf::Build({Entry("SUB.LWS", scene, true), Entry("cube.lwo", object, true), Entry("hit.wav", fuzz::WavSample(40, 8000, 1), false)})
            .bytes);
    tpf::Options reversed;
    reversed.reverseData = true;
    Put("datafile", "reversed.dat", tpf::Build({Entry("a.txt", Text("first"), false), Entry("b.txt", Text("second entry"), true)}, reversed).bytes);
    // This name is written without its terminator and is also the beginning of the next entry's
    // name, so the pair tests where a reader ends a name and how it compares two of them.
    tpf::Entry open = Entry("B1.LWS", Text("LWSC\r\n3\r\n"), false);
    open.terminateName = false;
    tpf::Entry later = Entry("B1.LWS2", Text("shadowed"), false);
    tpf::Entry tail = Entry("c.bin", Bytes(7, 0xAB), true);
    tail.nameFieldTail = "junk";
    Put("datafile", "odd_names.dat", tpf::Build({open, later, tail}).bytes);
    // The declared unpacked sizes miss the real content in both directions: this stream yields 64
    // bytes where 100 are promised, 36 too few, and tooLong yields 64 where 10 are promised, 54
    // too many. The middle entry has a correct size and a checksum set by hand.
    tpf::Entry shortStream = Entry("short", Bytes(64, 'x'), true);
    shortStream.unpackedSize = 100;
    tpf::Entry badSum = Entry("sum", Bytes(9, 1), false);
    badSum.checksum = 0x12345678;
    tpf::Entry tooLong = Entry("long", Bytes(64, 'y'), true);
    tooLong.unpackedSize = 10;
    Put("datafile", "damaged.dat", tpf::Build({shortStream, badSum, tooLong}).bytes);
    Put("datafile", "empty.dat", tpf::Build({}).bytes);
}

void Objects() {
    for (const char* name : {"simple_cube.lwo", "quads_box.lwo", "boxuv.lwo"}) Put("lwo", name, Fixture(name));
    Put("lwo", "ship.lwo", fuzz::ShipObject());
    Put("lwo", "cube.lwo", fuzz::CubeObject(1.0f));
    // Chunks and sub-chunks the reader skips or reads only in part.
    lwo::ObjectWriter odd;
    // Several references point outside the object on purpose. With tags A and B, surface tag 5
    // does not exist, and neither does polygon 9 among the four written. The indices of 70000 do
    // not fit in 16 bits, so they need the longer form of a LightWave index. Only B gets a surface
    // chunk, and the polygons have five, two and one points.
    odd.Tags({"A", "B"})
        .Chunk("BBOX", lwo::Bytes().Vec12(0, 0, 0).Vec12(1, 1, 1))
        .Layer(3, "odd", 1, {1, 2, 3}, uint16_t{7})
        .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}, {2, 2, 2}})
        .Polygons({{0, 1, 2, 3, 4}, {0, 1}, {4}}, "FACE", 0x0400)
        .Polygons({{0, 1, 2}}, "CURV")
        .PolygonTags("PART", {{0, 1}})
        .SurfaceTags({{0, 1}, {1, 5}, {9, 0}})
        .FaceVertexMap("TXUV", 2, "uv", {{0, 0, {0.1f, 0.2f}}, {70000, 1, {0, 0}}})
        .VertexMap("MORF", 3, "morph", {{1, {0, 1, 0}}})
        .Clip(3, lwo::ClipBody().ImageSequence(3, 1, 0, 0, "Images/seq", ".png").Brightness(0.5f, 1))
        .Envelope(70000, lwo::EnvelopeBody().Key(0.0f, 1.0f).Channel("LW_Noise", 0, lwo::Bytes().F4(1)))
        .Surface("B", lwo::SurfaceBody()
                          .LineColor(1, 0, 0)
                          .Block(lwo::BlockBody().Procedural().Tmap(lwo::TmapBody().Falloff(1, 1, 1, 1).ReferenceObject("x")))
                          .Block(lwo::BlockBody().Gradient())
                          .Sub("VERS", lwo::Bytes().U4(950)))
        .Chunk("DESC", lwo::Bytes().S0("description"));
    Put("lwo", "odd.lwo", odd.Build());
    // Changes the form type and leaves nearly everything else out, so a reader has to decide on
    // the form type alone.
    Put("lwo", "lwob.lwo", lwo::ObjectWriter().FormType("LWOB").Tags({"X"}).Build());
}

// lwprep's input: the fixtures and two objects that reach what the engine
// cannot read (a cubic projection over a quad; an LWOB with a detail
// polygon and a cylindrical image texture). corpus/lwprep/ also holds
// objects from Debian's assimp-testmodels, trimmed by hand (see README.md).
void Preparations() {
    for (const char* name : {"simple_cube.lwo", "quads_box.lwo", "boxuv.lwo"}) Put("lwprep", name, Fixture(name));
    lwo::ObjectWriter cubic;
    // Both polygons use the single tag, so the cubic projection covers a quad and a triangle. The
    // image number in the texture block has to match the clip number 1 given to StillClip, or the
    // texture would refer to no clip.
    cubic.Tags({"Can"})
        .Layer(0)
        .Points({{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {0, 0, 1}})
        .Polygons({{0, 1, 2, 3}, {0, 4, 1}})
        .SurfaceTags({{0, 0}, {1, 0}})
        .StillClip(1, "can.png")
        .Surface("Can", lwo::SurfaceBody().Block(
                            lwo::BlockBody().ImageMap().Tmap(lwo::TmapBody().Size(2, 2, 2)).Projection(3).Axis(1).Image(1)));
    Put("lwprep", "cubic.lwo", cubic.Build());

    lwo::Bytes points;
    for (const auto& p : std::vector<lwo::Point>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}})
        points.Vec12(p.x, p.y, p.z);
    lwo::Bytes polygons;
    // Surface numbers count from 1 in the order of the SRFS names. The cast stores 0xFFFF, which
    // reads back as -1 in signed 16 bits: the magnitude selects Red and the sign announces a
    // detail count.
    polygons.U2(4).U2(0).U2(1).U2(2).U2(3).U2(static_cast<uint16_t>(-1));  // surface 1, details follow
    // The first value is the number of detail polygons, then comes one polygon as usual: 3 points,
    // the indices 2, 4 and 3, and surface 2, which is Blue. Blue has a name in SRFS but no SURF
    // chunk.
    polygons.U2(1).U2(3).U2(2).U2(4).U2(3).U2(2);                           // one detail triangle
    lwo::Bytes surface;
    // Texture settings in an LWOB surface apply to the texture named last before them, so the
    // image, flags, size and centre have to stay between CTEX and DTEX. Moved behind DTEX they
    // would describe the noise texture.
    surface.S0("Red")
        .Sub("COLR", lwo::Bytes().U1(255).U1(0).U1(0).U1(0))
        .Sub("FLAG", lwo::Bytes().U2(0x0104))
        .Sub("VDIF", lwo::Bytes().F4(0.5f))
        .Sub("CTEX", lwo::Bytes().S0("Cylindrical Image Map"))
        .Sub("TIMG", lwo::Bytes().S0("Images/red.iff"))
        .Sub("TFLG", lwo::Bytes().U2(2))
        .Sub("TSIZ", lwo::Bytes().Vec12(1, 2, 1))
        .Sub("TCTR", lwo::Bytes().Vec12(0.5f, 0.5f, 0))
        .Sub("DTEX", lwo::Bytes().S0("Fractal Noise"));
    lwo::ObjectWriter lwob;
    lwob.FormType("LWOB")
        .Chunk("PNTS", points)
        .Chunk("SRFS", lwo::Bytes().S0("Red").S0("Blue"))
        .Chunk("POLS", polygons)
        .Chunk("SURF", surface);
    Put("lwprep", "detail_lwob.lwo", lwob.Build());
}

void Scenes() {
    for (const char* name : {"move_x.lws", "move_xz_hermite.lws"}) Put("lws", name, Fixture(name));
    Put("lws", "rich.lws", fuzz::RichScene());
    Put("lws", "sub.lws", fuzz::SubScene());
    Put("lws", "base.lws", fuzz::BaseScene());
    lws::Envelope odd;
    // Two keys are stored while the envelope declares five, and the second key has a field count
    // of its own, so a reader that trusts either number runs into the lines that follow.
    odd.keys = {lws::MakeKey(1, 0), lws::MakeKey(2, 1)};
    odd.keys[1].fields = 3;
    odd.declaredKeyCount = 5;
    lws::SceneWriter broken;
    // References go wrong in several ways: the object's parent is object 0 and the camera's target
    // is camera 0, so each item points at itself, and the morph target is number 99. The bare Key
    // line stands outside any envelope and has just two values.
    broken.LoadObjectLayer(1, 0x10000000u, "cube.lwo")
        .ObjectMotion(12)
        .Channel(11, odd)
        .EnvelopeBlock(odd)
        .ParentItem(lws::ItemId(lws::ItemKind::Object, 0))
        .Plugin("DisplacementHandler", 1, "MD_Plug")
        .MdFlag({0, 0, 4, 0, 0, 0})
        .FileName("cube.mdd")
        .EndPlugin()
        .AddCamera(0x30000000u)
        .TargetItem(lws::ItemId(lws::ItemKind::Camera, 0))
        .Line("Key 1 2")
        .Line("MorphTarget 99")
        .RawBytes("LoadObjectLayer 1 ship.lwo");  // no line end
    Put("lws", "broken.lws", broken.Bytes());
}

void PointCaches() {
    // The first argument is the number of samples and the second the number of points. The cube
    // has 8 points, so the 5 here and the 12 in the next file disagree with the object from below
    // and from above.
    Put("mdd", "cube4.mdd", fuzz::CubeCache(4, 8));
    Put("mdd", "few_points.mdd", fuzz::CubeCache(3, 5));
    Put("mdd", "many_points.mdd", fuzz::CubeCache(2, 12));
    Put("mdd", "one_sample.mdd", fuzz::CubeCache(1, 8));
    // Four samples of 8 points need 4 times and 4 * 8 * 3 = 96 coordinates, 100 floats in all. The
    // seven given end after the times and the first point.
    Put("mdd", "truncated.mdd", mdd::RawBytes(4, 8, {0, 0.1f, 0.2f, 0.3f, 1, 2, 3}));
    // Complete despite its size: 2 times and 2 * 1 * 3 coordinates make the 8 floats listed. The
    // samples lie just 0.01 seconds apart.
    Put("mdd", "slow.mdd", mdd::RawBytes(2, 1, {0, 0.01f, 1, 2, 3, 4, 5, 6}));
}

void Pictures() {
    Put("picture", "gradient.png", fuzz::PngPicture(8, 8, 1));
    // Six pixels at 24 bits take 18 bytes, which BMP pads to 20, so this width reaches the row
    // padding. The 32-bit picture below has rows of 16 bytes and needs none.
    Put("picture", "gradient24.bmp", fuzz::BmpPicture(6, 5, 24));
    Put("picture", "gradient8rle.bmp", fuzz::BmpPicture(8, 8, 8));
    Put("picture", "gradient32.bmp", fuzz::BmpPicture(4, 4, 32));
    Put("picture", "gradient.jpg", fuzz::JpegPicture(16, 8));
    Put("picture", "planes.pcx", fuzz::PcxPicture(7, 3));
}

void Sounds() {
    // The first byte of a sound input picks the play position and volume.
    auto withChoice = [](uint8_t choice, Bytes bytes) {
        // FuzzSound strips this byte again before loading, so the module or sample behind it must
        // be complete in itself.
        bytes.insert(bytes.begin(), choice);
        return bytes;
    };
    Put("sound", "song.it", withChoice(0x00, fuzz::ItModule(8)));
    // In FuzzSound 0x99 gives order 0x99 & 7 = 1 and row (0x99 >> 3) & 0x1F = 19, and its top bit
    // turns looping on. The row and flag bits overlap, so they cannot be chosen independently.
    Put("sound", "song_row3_loop.it", withChoice(0x99, fuzz::ItModule(4)));
    Put("sound", "mono.wav", withChoice(0x00, fuzz::WavSample(64, 8000, 1)));
    // For a sample, 0x13 is itself the start position, 19. Its two lowest bits are set, so the
    // second play also uses frequency 22050 and pan 100.
    Put("sound", "stereo_offset.wav", withChoice(0x13, fuzz::WavSample(48, 22050, 2)));
}

void Actions() {
    // Kind byte (index into the word list), twelve channel bytes, arguments.
    const std::vector<std::pair<const char*, std::pair<uint8_t, std::string>>> seeds = {
        {"cam", {0, " "}},
        {"bamm", {1, std::string("  ") + fuzz::kSpritePattern + " spa###.bmp 4 1.5"}},
        {"mod", {2, std::string(" ") + fuzz::kModule + " 1 0 0"}},
        {"sfx", {3, std::string(" ") + fuzz::kSample}},
        {"fade", {4, " 255 128 0"}},
        {"pip", {5, " Glass 64"}},
        {"sps", {6, std::string(" ") + fuzz::kSubScene + " 8 0 30 1 1 1 5 5 5"}},
        {"mvol", {7, " 1"}},
        {"missing_sfx", {3, " nothing.wav"}},
        {"missing_pip", {5, " NoSurface 32"}},
    };
    // Every seed shares these twelve bytes, so the seeds differ just in the kind and the argument
    // text.
    const Bytes channels = {16, 32, 48, 8, 40, 24, 0xF0, 16, 64, 64, 64, 4};
    for (const auto& [name, seed] : seeds) {
        // The parts follow each other without separators or lengths, so the order and the count of
        // twelve must match what the target reads. The fade seed comes to 1 + 12 + 10 = 23 bytes.
        Bytes bytes = {seed.first};
        bytes.insert(bytes.end(), channels.begin(), channels.end());
        bytes.insert(bytes.end(), seed.second.begin(), seed.second.end());
        Put("actions", std::string(name) + ".act", bytes);
    }
}

// An editor's streams: a choice byte (tracks asked, piece size) and the
// messages, well-formed ones with every interpolation and odd values, a
// half message, and each kind of malformed one.
void EditorStreams() {
    using synctrack::Command;
    using synctrack::EditorMessage;
    using synctrack::Interpolation;
    auto key = [](uint32_t track, uint32_t row, float value, Interpolation interpolation) {
        EditorMessage m;
        m.command = Command::SetKey;
        m.track = track;
        m.key = {row, value, interpolation};
        return synctrack::EncodeEditorMessage(m);
    };
    // The row goes into both the key and the message itself, so that one helper serves commands
    // that take it from either place.
    auto simple = [](Command command, uint32_t track = 0, uint32_t row = 0, bool paused = false) {
        EditorMessage m;
        m.command = command;
        m.track = track;
        m.key.row = row;
        m.row = row;
        m.paused = paused;
        return synctrack::EncodeEditorMessage(m);
    };
    // Messages are joined with nothing between them, so a reader must find each boundary from the
    // command alone.
    auto stream = [](uint8_t choice, std::vector<Bytes> parts) {
        Bytes out = {choice};
        for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // Order matters here: row 8 of track 0 is set twice with different values, the delete names
    // the key set earlier at row 4 of track 1, and the pause is switched on and then off.
    const Bytes keys = stream(0x23, {key(0, 0, 0.0f, Interpolation::Step), key(0, 8, 1.0f, Interpolation::Linear),
                                     key(1, 4, -2.5f, Interpolation::Smooth), key(2, 16, 100.0f, Interpolation::Ramp),
                                     key(0, 8, 2.0f, Interpolation::Smooth), simple(Command::DeleteKey, 1, 4),
                                     simple(Command::SetRow, 0, 6), simple(Command::Pause, 0, 0, true),
                                     simple(Command::Pause), simple(Command::SaveTracks)});
    Put("editor_stream", "keys.bin", keys);
    Bytes bytewise = keys;
    // The low half of the byte stays 3 and the high half drops from 2 to 0, so the tracks asked
    // are unchanged and the messages are split at every byte.
    bytewise[0] = 0x03;  // the same, one byte a piece
    Put("editor_stream", "keys_bytewise.bin", bytewise);
    // Covers a NaN, an infinity and the lowest finite float, the largest 32-bit row both as a key
    // and as the current row, and a delete at row 7, where no key was set.
    Put("editor_stream", "odd_values.bin",
        stream(0xF1, {key(0, 0xFFFFFFFFu, std::nanf(""), Interpolation::Linear),
                      key(0, 0, std::numeric_limits<float>::infinity(), Interpolation::Ramp),
                      key(0, 1, -std::numeric_limits<float>::max(), Interpolation::Smooth),
                      simple(Command::SetRow, 0, 0xFFFFFFFFu), simple(Command::DeleteKey, 0, 7)}));
    Bytes half = key(0, 3, 1.0f, Interpolation::Linear);
    // Nine bytes keep the command, the track and the row (1 + 4 + 4) and lose the value and the
    // interpolation.
    half.resize(9);
    Put("editor_stream", "half_message.bin", stream(0x51, {simple(Command::SetRow, 0, 2), half}));
    // A valid message comes first, so the unknown command is met in mid-stream and not at the
    // start.
    Put("editor_stream", "unknown_command.bin", stream(0x12, {simple(Command::SaveTracks), {0x07, 0, 0}}));
    // This request normally travels from the player to the editor, so here it arrives from the
    // wrong side.
    Put("editor_stream", "get_track.bin", stream(0x12, {synctrack::EncodeGetTrack("fade")}));
    // The low half of the choice is 3, as in keys.bin, whose tracks run from 0 to 2; track 3 is
    // the first one beyond them.
    Put("editor_stream", "track_not_asked.bin", stream(0x33, {key(3, 1, 1.0f, Interpolation::Step)}));
    Bytes badInterpolation = key(0, 1, 1.0f, Interpolation::Step);
    // The interpolation is the last byte of an encoded key, so the message keeps its length and
    // just this value is out of range.
    badInterpolation.back() = 9;
    Put("editor_stream", "interpolation9.bin", stream(0x41, {key(0, 0, 1.0f, Interpolation::Step), badInterpolation}));
}

}  // namespace

// Rocket documents in both forms and player track files.
void SyncFiles() {
    // Besides all four interpolations this has a key without one, rows 96 and 64 in descending
    // order, an escaped name, a track without keys and a bookmark. FuzzRocket aborts if an
    // accepted track is not sorted, so the descending pair tests the reader's ordering.
    Put("rocket", "editor.rocket", Text(R"(<?xml version="1.0" encoding="utf-8"?>
<sync rows="10000">
    <tracks>
        <track name="camera:pos.x" folded="0" muteKeyCount="0" color="ffb27474">
            <key row="0" value="0" interpolation="1"/>
            <key row="16" value="4.5" interpolation="2"/>
            <key row="32" value="-2.5e-3" interpolation="3"/>
            <key row="48" value="1" interpolation="0"/>
        </track>
        <track name="fade" folded="1" muteKeyCount="0" color="ff7474b2">
            <key row="96" value="0.25"/>
            <key row="64" value="1" interpolation="1"/>
        </track>
        <track name="glow &amp; level" folded="0" muteKeyCount="0" color="ffb2b274"/>
    </tracks>
    <bookmarks>
        <bookmark row="16"/>
    </bookmarks>
</sync>
)"));
    // The row is the largest a 32-bit value holds and the key value lies just under the float
    // limit. FuzzRocket also evaluates the track half a row past each key, here at 4294967295.5.
    Put("rocket", "old_root.rocket", Text("<tracks rows=\"128\">\n<track name=\"a\">\n"
                                          "<key row=\"4294967295\" value=\"3.4e38\" interpolation=\"2\"/>\n"
                                          "</track>\n</tracks>\n"));
    Put("rocket", "row_twice.rocket", Text("<sync rows=\"8\"><tracks><track name=\"x\"><key row=\"1\" value=\"1\"/>"
                                           "<key row=\"1\" value=\"2\"/></track></tracks></sync>"));
    synctrack::Track track("t");
    track.SetKey({0, 1.0f, synctrack::Interpolation::Linear});
    track.SetKey({8, -2.5f, synctrack::Interpolation::Smooth});
    track.SetKey({16, 0.1f, synctrack::Interpolation::Ramp});
    track.SetKey({4294967295u, 3.0f, synctrack::Interpolation::Step});
    Put("track", "four_keys.track", synctrack::WriteTrackFile(track));
    Put("track", "empty.track", synctrack::WriteTrackFile(synctrack::Track("e")));
    // The length is 4 + 2 * 9 = 22 bytes, which agrees with the count, so a reader cannot refuse
    // the file by its size and has to look at the rows.
    Bytes unsorted = {2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0x80, 0x3F, 1, 3, 0, 0, 0, 0, 0, 0, 0x40, 0};
    Put("track", "unsorted.track", unsorted);
    // One byte less leaves 21, so the size no longer fits the count.
    unsorted.pop_back();
    Put("track", "truncated.track", unsorted);
}

// Sync demo manifests, good and refused, and item channel track names.
void Manifests() {
    // Mixes a comment, blank lines, CRLF line ends, tabs as separators and file names with a space
    // or a directory.
    Put("manifest", "demo.manifest",
        Text("# a demo\r\nmusic Borva Drum.it\r\nend 384\r\n\r\npart title picture title.png\r\n"
             "part city scene Scenes/City.lws\r\npart x-1\tscene\ta.lws\r\n"));
    Put("manifest", "rate.manifest", Text("rows-per-second 7.5\nend 100\npart a picture a.bmp\n"));
    // Both parts are called a, so the second name is already taken.
    Put("manifest", "taken.manifest", Text("music a.it\npart a scene a.lws\npart a picture b.png\n"));
    // Gives the tempo in two ways at once, through music and through a rate, and adds a huge end,
    // a colon in a part name and the kind movie.
    Put("manifest", "both.manifest", Text("music a.it\nrows-per-second 8\nend 1e9\npart a:b movie c\n"));
    Put("manifest", "track_name.txt", Text("city:Camera.position.x"));
}

// Returns 2 for a wrong argument count and 1 when a step throws. The first exception ends the run,
// and seeds written before it stay on disk.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
        return 2;
    }
    root = argv[1];
    try {
        DataFiles();
        Objects();
        Preparations();
        Scenes();
        PointCaches();
        Pictures();
        Sounds();
        Actions();
        SyncFiles();
        EditorStreams();
        Manifests();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fuzz_corpus: %s\n", error.what());
        return 1;
    }
    return 0;
}
