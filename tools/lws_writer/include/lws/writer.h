#pragma once
// Writer of LightWave scene files (.LWS text), for tests and the content
// generator. It writes the lines the engine's reader takes, in LightWave's
// spelling, plus raw lines and raw bytes for files that are odd on purpose.
// Lines end with CR LF unless the options say otherwise.
//
//     lws::SceneWriter scene;
//     scene.FramesPerSecond(30)
//          .LoadObjectLayer(1, "Objects/box.lwo")
//          .ObjectMotion(1)
//          .Channel(0, {{lws::MakeKey(0.0, 0.0), lws::MakeKey(2.0, 1.0)}})
//          .AddCamera()
//          .TargetItem(lws::ItemId(lws::ItemKind::Object, 0));
//     scene.Save(directory / "scene.lws");

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lws {

// LightWave's span types, as written in Key lines.
enum class SpanType : int { Tcb = 0, Hermite = 1, Bezier1D = 2, Linear = 3, Stepped = 4, Bezier2D = 5 };

// First hexadecimal digit of an item identifier (ParentItem, TargetItem).
enum class ItemKind : uint32_t { Object = 1, Light = 2, Camera = 3, Bone = 4 };

constexpr uint32_t ItemId(ItemKind kind, uint32_t number) {
    return (static_cast<uint32_t>(kind) << 28) | (number & 0x0FFFFFFFu);
}

// One Key line: value, time in seconds, span type and six span parameters
// (tension, continuity, bias, in tangent, out tangent, and a sixth that
// LightWave writes and the engine does not read).
struct Key {
    double value = 0.0;
    double seconds = 0.0;
    int spanType = 0;  // a SpanType, or any number
    std::array<double, 6> parameters{};
    // Fields written after the word Key (at most 9): fewer leaves out the
    // trailing ones, as a reader must then reuse earlier values.
    int fields = 9;
};

Key MakeKey(double value, double seconds, SpanType span = SpanType::Tcb);

// The eight parameter lines of an LW_Oscillator modifier. The engine reads
// 1 (cycles per second), 2 (amplitude), 6 (start) and 7 (end, seconds).
struct Oscillator {
    std::array<double, 8> parameters{};
};

Oscillator MakeOscillator(double cyclesPerSecond, double amplitude, double startSeconds, double endSeconds);

struct Envelope {
    std::vector<Key> keys;
    std::vector<Oscillator> oscillators;
    std::optional<int> declaredKeyCount;  // written instead of keys.size()
    int preBehavior = 1;
    int postBehavior = 1;
};

struct Options {
    bool crlf = true;   // false: line feeds only (which the engine reads as no lines)
    int version = 3;    // the digit on the second line
};

class SceneWriter {
public:
    explicit SceneWriter(Options options = {});

    // The text so far, header included.
    const std::string& Text() const { return text_; }
    std::vector<uint8_t> Bytes() const { return {text_.begin(), text_.end()}; }
    // Writes the text to a file; throws std::runtime_error when it cannot.
    void Save(const std::filesystem::path& path) const;

    // Anything: one line as given (line end added), or bytes exactly.
    SceneWriter& Line(std::string_view line);
    SceneWriter& RawBytes(std::string_view bytes);

    // Scene settings.
    SceneWriter& PreviewFrames(int first, int last);
    SceneWriter& FramesPerSecond(int rate);
    SceneWriter& Ambient(double red, double green, double blue, double intensity);

    // Objects. The identifier form writes LightWave 9's item identifier
    // before the path ("LoadObjectLayer 1 10000000 box.lwo").
    SceneWriter& LoadObjectLayer(int layer, std::string_view path);
    SceneWriter& LoadObjectLayer(int layer, uint32_t itemId, std::string_view path);
    SceneWriter& AddNullObject(std::string_view name);
    SceneWriter& PivotPosition(double x, double y, double z);
    SceneWriter& UnseenByCamera();
    SceneWriter& ShadowOptions(int options);
    SceneWriter& MorphTarget(int objectNumberFromOne);

    // Motions: a motion header with its channel count, then channels.
    SceneWriter& ObjectMotion(int channelCount);
    SceneWriter& CameraMotion(int channelCount);
    SceneWriter& LightMotion(int channelCount);
    SceneWriter& Channel(int index, const Envelope& envelope);
    // The morph amount envelope of the current object.
    SceneWriter& MorphAmount(const Envelope& envelope);
    // An envelope block alone ("{ Envelope" ... "}"), for odd layouts.
    SceneWriter& EnvelopeBlock(const Envelope& envelope);

    // Parents and targets, by item identifier (see ItemId).
    SceneWriter& ParentItem(uint32_t itemId);
    SceneWriter& TargetItem(uint32_t itemId);
    SceneWriter& TargetObject(int objectNumberFromOne);

    // Lights.
    SceneWriter& AddLight(std::optional<uint32_t> itemId = std::nullopt);
    SceneWriter& LightName(std::string_view name);
    SceneWriter& LightColor(double red, double green, double blue);
    SceneWriter& LightIntensity(double intensity);
    SceneWriter& LightType(int type);
    SceneWriter& LightRange(double range);
    SceneWriter& LightFalloffType(int type);

    // Cameras.
    SceneWriter& AddCamera(std::optional<uint32_t> itemId = std::nullopt);
    SceneWriter& CameraName(std::string_view name);

    // Bones (the engine takes the lines and makes no items of them).
    SceneWriter& AddBone(std::string_view name);

    // Plugins. PointCache writes the whole MD_Plug block of the current
    // object: Plugin, mdflag (start frame third), filename, EndPlugin.
    SceneWriter& PointCache(std::string_view path, int startFrame);
    SceneWriter& Plugin(std::string_view pluginClass, int number, std::string_view server);
    SceneWriter& MdFlag(const std::array<int, 6>& flags);
    SceneWriter& FileName(std::string_view path);
    SceneWriter& EndPlugin();

private:
    SceneWriter& Write(const char* format, ...) __attribute__((format(printf, 2, 3)));

    Options options_;
    std::string text_;
};

}  // namespace lws
