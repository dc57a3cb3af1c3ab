/*
 * Builds a scene file as text in memory, keyword line by keyword line, and puts it on disk only in
 * Save. The constructor starts text_ with the header and the later calls append to its end, so the
 * order of calls is the order of lines in the file. Formatted calls go through Write, which passes
 * its finished text to Line, the one place that adds a line ending. Numbers with fractions pass
 * through Number and item ids through Id first, so they look the same in every block. Nested
 * blocks such as envelopes and plugins are composed from the same small calls.
 */
#include "lws/writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace lws {

namespace {

// Shortest text that reads back as the same double.
std::string Number(double value) {
    // Seventeen significant digits bring any finite double back exactly, so this text is the
    // fallback when no shorter one does. NaN also ends here, because it never compares equal to
    // itself.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    // The fewest digits win, not the fewest characters: 0.1 stops at precision 1 as 0.1 instead of
    // 0.10000000000000001, and 30 stops there too, as 3e+01.
    for (int precision = 1; precision < 17; ++precision) {
        char shorter[40];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, value);
        if (std::strtod(shorter, nullptr) == value) return shorter;
    }
    return text;
}

// Eight upper-case hex digits, padded with zeros: 255 becomes 000000FF. The buffer has room for
// these and the closing NUL.
std::string Id(uint32_t itemId) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", itemId);
    return text;
}

}  // namespace

// Sets only the value, the time and the span; the remaining fields stay as Key itself sets them
// up. The span is stored as an int because EnvelopeBlock prints it as a number.
Key MakeKey(double value, double seconds, SpanType span) {
    Key key;
    key.value = value;
    key.seconds = seconds;
    key.spanType = static_cast<int>(span);
    return key;
}

// Position in the list is what counts, as EnvelopeBlock prints the parameters in this order, one
// to a line. MakeOscillator(2, 0.5, 0, 3) comes out as 1, 2, 0.5, 0, 0, 0, 0, 3.
Oscillator MakeOscillator(double cyclesPerSecond, double amplitude, double startSeconds, double endSeconds) {
    Oscillator oscillator;
    oscillator.parameters = {1.0, cyclesPerSecond, amplitude, 0.0, 0.0, 0.0, startSeconds, endSeconds};
    return oscillator;
}

// options_ is set before the body runs, which matters because Line already reads its crlf flag for
// the first header line.
SceneWriter::SceneWriter(Options options) : options_(options) {
    Line("LWSC");
    Write("%d", options_.version);
    Line("");
}

// Binary mode keeps the line endings exactly as Line chose them; text mode on Windows would turn
// each \n into \r\n. A path that cannot be opened also ends in the throw, since the stream is then
// already in a failed state. The text stays in memory, so more can be added and saved again.
void SceneWriter::Save(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text_.data(), static_cast<std::streamsize>(text_.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

SceneWriter& SceneWriter::Line(std::string_view line) {
    text_.append(line);
    text_.append(options_.crlf ? "\r\n" : "\n");
    return *this;
}

// Adds no line ending: unless the bytes bring their own, the next line continues right behind
// them.
SceneWriter& SceneWriter::RawBytes(std::string_view bytes) {
    text_.append(bytes);
    return *this;
}

// Formats twice: the first pass only measures, the second fills a string of that size, so a long
// path is not cut off. The first pass uses up its argument list, hence the copy. The extra byte
// holds the NUL that vsnprintf writes, and resize drops it again: "LightType %d" with 1 measures
// 11, takes a buffer of 12 and leaves 11. A formatting error, reported as a negative length, gives
// an empty line.
SceneWriter& SceneWriter::Write(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    line.resize(static_cast<size_t>(std::max(length, 0)));
    return Line(line);
}

SceneWriter& SceneWriter::PreviewFrames(int first, int last) {
    Write("PreviewFirstFrame %d", first);
    return Write("PreviewLastFrame %d", last);
}

SceneWriter& SceneWriter::FramesPerSecond(int rate) { return Write("FramesPerSecond %d", rate); }

SceneWriter& SceneWriter::Ambient(double red, double green, double blue, double intensity) {
    // The temporary strings from Number live until the end of the whole statement, so their
    // c_str() pointers hold while Write runs.
    Write("AmbientColor %s %s %s", Number(red).c_str(), Number(green).c_str(), Number(blue).c_str());
    return Write("AmbientIntensity %s", Number(intensity).c_str());
}

SceneWriter& SceneWriter::LoadObjectLayer(int layer, std::string_view path) {
    // A string_view need not end in a NUL, so its length goes along as the precision of %.*s. The
    // other calls that take names or paths do the same.
    return Write("LoadObjectLayer %d %.*s", layer, static_cast<int>(path.size()), path.data());
}

SceneWriter& SceneWriter::LoadObjectLayer(int layer, uint32_t itemId, std::string_view path) {
    return Write("LoadObjectLayer %d %s %.*s", layer, Id(itemId).c_str(), static_cast<int>(path.size()), path.data());
}

SceneWriter& SceneWriter::AddNullObject(std::string_view name) {
    return Write("AddNullObject %.*s", static_cast<int>(name.size()), name.data());
}

SceneWriter& SceneWriter::PivotPosition(double x, double y, double z) {
    return Write("PivotPosition %s %s %s", Number(x).c_str(), Number(y).c_str(), Number(z).c_str());
}

SceneWriter& SceneWriter::UnseenByCamera() { return Line("UnseenByCamera"); }

SceneWriter& SceneWriter::ShadowOptions(int options) { return Write("ShadowOptions %d", options); }

SceneWriter& SceneWriter::MorphTarget(int objectNumberFromOne) { return Write("MorphTarget %d", objectNumberFromOne); }

// The count is written as given, so the caller has to follow with that many Channel calls. The
// camera and light versions follow the same rule.
SceneWriter& SceneWriter::ObjectMotion(int channelCount) {
    Line("ObjectMotion");
    return Write("NumChannels %d", channelCount);
}

SceneWriter& SceneWriter::CameraMotion(int channelCount) {
    Line("CameraMotion");
    return Write("NumChannels %d", channelCount);
}

SceneWriter& SceneWriter::LightMotion(int channelCount) {
    Line("LightMotion");
    return Write("NumChannels %d", channelCount);
}

SceneWriter& SceneWriter::Channel(int index, const Envelope& envelope) {
    Write("Channel %d", index);
    return EnvelopeBlock(envelope);
}

SceneWriter& SceneWriter::MorphAmount(const Envelope& envelope) {
    Line("MorphAmount");
    return EnvelopeBlock(envelope);
}

// Writes the key count, the keys, the two behaviors and then one nested block for each oscillator.
// Channel and MorphAmount both put their own heading line before it.
SceneWriter& SceneWriter::EnvelopeBlock(const Envelope& envelope) {
    Line("{ Envelope");
    // A declared count takes precedence over the real one: with 5 declared and two keys present,
    // the line says 5 and two Key lines follow.
    Write("  %d", envelope.declaredKeyCount.value_or(static_cast<int>(envelope.keys.size())));
    for (const Key& key : envelope.keys) {
        std::string line = "  Key";
        // A key line can be cut short after any field. Fields 0 to 2 are value, seconds and span
        // type, the rest come from parameters; 5 fields end with parameters[1]. The upper limit of
        // 9 keeps the index at 5 or below.
        const int fields = std::clamp(key.fields, 0, 9);
        for (int field = 0; field < fields; ++field) {
            line += ' ';
            if (field == 0) line += Number(key.value);
            if (field == 1) line += Number(key.seconds);
            if (field == 2) line += std::to_string(key.spanType);
            if (field >= 3) line += Number(key.parameters[static_cast<size_t>(field - 3)]);
        }
        Line(line);
    }
    Write("  Behaviors %d %d", envelope.preBehavior, envelope.postBehavior);
    for (const Oscillator& oscillator : envelope.oscillators) {
        Line("  { Modifier");
        Line("    \"LW_Oscillator\"");
        for (double parameter : oscillator.parameters) Write("    %s", Number(parameter).c_str());
        Line("  }");
    }
    return Line("}");
}

SceneWriter& SceneWriter::ParentItem(uint32_t itemId) { return Write("ParentItem %s", Id(itemId).c_str()); }

SceneWriter& SceneWriter::TargetItem(uint32_t itemId) { return Write("TargetItem %s", Id(itemId).c_str()); }

SceneWriter& SceneWriter::TargetObject(int objectNumberFromOne) {
    return Write("TargetObject %d", objectNumberFromOne);
}

SceneWriter& SceneWriter::AddLight(std::optional<uint32_t> itemId) {
    // No id gives the bare keyword. An id of 0 still counts as given and is written as 00000000.
    if (!itemId) return Line("AddLight");
    return Write("AddLight %s", Id(*itemId).c_str());
}

SceneWriter& SceneWriter::LightName(std::string_view name) {
    return Write("LightName %.*s", static_cast<int>(name.size()), name.data());
}

SceneWriter& SceneWriter::LightColor(double red, double green, double blue) {
    return Write("LightColor %s %s %s", Number(red).c_str(), Number(green).c_str(), Number(blue).c_str());
}

SceneWriter& SceneWriter::LightIntensity(double intensity) {
    return Write("LightIntensity %s", Number(intensity).c_str());
}

SceneWriter& SceneWriter::LightType(int type) { return Write("LightType %d", type); }

SceneWriter& SceneWriter::LightRange(double range) { return Write("LightRange %s", Number(range).c_str()); }

SceneWriter& SceneWriter::LightFalloffType(int type) { return Write("LightFalloffType %d", type); }

SceneWriter& SceneWriter::AddCamera(std::optional<uint32_t> itemId) {
    if (!itemId) return Line("AddCamera");
    return Write("AddCamera %s", Id(*itemId).c_str());
}

SceneWriter& SceneWriter::CameraName(std::string_view name) {
    return Write("CameraName %.*s", static_cast<int>(name.size()), name.data());
}

SceneWriter& SceneWriter::AddBone(std::string_view name) {
    Line("AddBone");
    return Write("BoneName %.*s", static_cast<int>(name.size()), name.data());
}

// Writes a complete plugin block, from its opening line to EndPlugin. The start frame is the third
// flag, so 10 gives "mdflag 0 0 10 0 0 0".
SceneWriter& SceneWriter::PointCache(std::string_view path, int startFrame) {
    Plugin("DisplacementHandler", 1, "MD_Plug");
    MdFlag({0, 0, startFrame, 0, 0, 0});
    FileName(path);
    return EndPlugin();
}

SceneWriter& SceneWriter::Plugin(std::string_view pluginClass, int number, std::string_view server) {
    return Write("Plugin %.*s %d %.*s", static_cast<int>(pluginClass.size()), pluginClass.data(), number,
                 static_cast<int>(server.size()), server.data());
}

SceneWriter& SceneWriter::MdFlag(const std::array<int, 6>& flags) {
    return Write("mdflag %d %d %d %d %d %d", flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
}

SceneWriter& SceneWriter::FileName(std::string_view path) {
    return Write("filename %.*s", static_cast<int>(path.size()), path.data());
}

SceneWriter& SceneWriter::EndPlugin() { return Line("EndPlugin"); }

}  // namespace lws
