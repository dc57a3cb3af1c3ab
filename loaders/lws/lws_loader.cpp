// The scene file reader: lines, the keyword table and the scene-wide settings.

#include "loaders/lws/lws_loader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "loaders/lws/lws_fields.h"
#include "scene/scene.h"
#include "system/log/debug_system.h"
#include "system/system.h"
#include "vfs/file_system.h"
#include "vfs/memory_file.h"

const LwsLoader::Keyword LwsLoader::kKeywords[] = {
    {"PreviewFirstFrame", &LwsLoader::PreviewFirstFrame},
    {"PreviewLastFrame", &LwsLoader::PreviewLastFrame},
    {"FramesPerSecond", &LwsLoader::FramesPerSecond},
    {"LoadObjectLayer", &LwsLoader::LoadObjectLayer},
    {"Channel", &LwsLoader::Channel},
    {"{", &LwsLoader::OpenBlock},
    {"Key", &LwsLoader::Key},
    {"AmbientColor", &LwsLoader::AmbientColor},
    {"AmbientIntensity", &LwsLoader::AmbientIntensity},
    {"AddLight", &LwsLoader::AddLight},
    {"LightName", &LwsLoader::LightName},
    {"LightColor", &LwsLoader::LightColor},
    {"LightIntensity", &LwsLoader::LightIntensity},
    {"LightType", &LwsLoader::LightType},
    {"AddCamera", &LwsLoader::AddCamera},
    {"CameraName", &LwsLoader::CameraName},
    {"MorphAmount", &LwsLoader::MorphAmount},
    {"UnseenByCamera", &LwsLoader::UnseenByCamera},
    {"MorphTarget", &LwsLoader::MorphTarget},
    {"AddNullObject", &LwsLoader::AddNullObject},
    // Bones are not items here; their lines are taken and change nothing.
    {"BoneFalloffType", nullptr},
    {"AddBone", nullptr},
    {"BoneName", nullptr},
    {"BoneRestPosition", nullptr},
    {"BoneRestDirection", nullptr},
    {"BoneRestLength", nullptr},
    {"ParentItem", &LwsLoader::ParentItem},
    {"BoneStrength", nullptr},
    {"ScaleBoneStrength", nullptr},
    {"PivotPosition", &LwsLoader::PivotPosition},
    {"Plugin", &LwsLoader::Plugin},
    {"filename", &LwsLoader::FileName},
    {"\"LW_Oscillator\"", &LwsLoader::Oscillator},
    {"ShadowOptions", &LwsLoader::ShadowOptions},
    {"LightRange", &LwsLoader::LightRange},
    {"LightFalloffType", &LwsLoader::LightFalloffType},
    {"TargetObject", &LwsLoader::TargetObject},
    {"TargetItem", &LwsLoader::TargetItem},
    {"mdflag", &LwsLoader::MdFlag},
    {"ObjectMotion", nullptr},
    {"NumChannels", nullptr},
    {"ShowBone", nullptr},
    {"BoneActive", nullptr},
    {"BoneMotion", nullptr},
    {"AffectCaustics", nullptr},
    {"ShadowType", nullptr},
    {"LightMotion", nullptr},
    {"SchematicPosition", nullptr},
    {"ShowLight", nullptr},
    {"Behaviors", nullptr},
    {"}", nullptr},
};
const size_t LwsLoader::kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];

LwsLoader::~LwsLoader() = default;

namespace {

// The scene files being read on this thread, outermost first.
thread_local std::vector<const MemoryFile*> filesBeingRead;

struct ReadingMark {
    explicit ReadingMark(const MemoryFile* file) { filesBeingRead.push_back(file); }
    ~ReadingMark() { filesBeingRead.pop_back(); }
    ReadingMark(const ReadingMark&) = delete;
    ReadingMark& operator=(const ReadingMark&) = delete;
};

}  // namespace

bool LwsLoader::IsReading(const MemoryFile* file) {
    return file && std::find(filesBeingRead.begin(), filesBeingRead.end(), file) != filesBeingRead.end();
}

bool LwsLoader::Load(FileSystem* fileSystemIn, const char* name, Scene* target) {
    scene = target;
    fileSystem = fileSystemIn;
    requestedName = name;
    if (scene == nullptr || scene->system == nullptr) {
        Log("LWSLDR(Load) - Internal NULL pointer exception in \"%s\"", SceneName());
        return false;
    }
    system = scene->system;

    Log("LWSLDR(Load) - Now loading \"%s\"...", SceneName());
    file = (fileSystem != nullptr && name != nullptr) ? fileSystem->Open(name) : nullptr;
    if (file == nullptr) {
        Log("LWSLDR(Load) - Couldn't find LWS \"%s\" in path/datafile", SceneName());
        return false;
    }
    // The content is `size` bytes; a directory source has nothing behind it.
    const size_t content = std::min<size_t>(file->size, file->bytes.size());
    const uint8_t* bytes = file->bytes.data();
    if (content < 4 || std::memcmp(bytes, "LWSC", 4) != 0) {
        Log("LWSLDR(Load) - File \"%s\" is not a valid LWS file", SceneName());
        return false;
    }
    // A file that ends inside its header has no lines.
    const size_t header = std::min<size_t>(content, kHeaderSize);
    text = bytes + header;
    textSize = static_cast<uint32_t>(content - header);
    expectKeyCount = false;
    linePos = 0;

    const ReadingMark reading(file);
    char line[kLineBuffer];
    while (NextLine(line)) {
        if (line[0] == '\0') continue;
        if (!ParseLine(line)) return false;
    }
    Resolve();
    return true;
}

namespace {

// Offset of the next CR LF pair at or after `from`, or `size` when none is
// complete before the end.
uint32_t FindLineEnd(const uint8_t* text, uint32_t size, uint32_t from) {
    while (from < size) {
        const void* cr = std::memchr(text + from, '\r', size - from);
        if (cr == nullptr) return size;
        const auto at = static_cast<uint32_t>(static_cast<const uint8_t*>(cr) - text);
        if (at + 1 < size && text[at + 1] == '\n') return at;
        from = at + 1;
    }
    return size;
}

// Copies bytes [from, end) as one line, cut to the buffer.
void CopyLine(const uint8_t* text, uint32_t from, uint32_t end, char* line) {
    const uint32_t length = std::min<uint32_t>(end - from, LwsLoader::kLineBuffer - 1);
    std::memcpy(line, text + from, length);
    line[length] = '\0';
}

}  // namespace

bool LwsLoader::NextLine(char* line) {
    line[0] = '\0';
    const uint32_t end = FindLineEnd(text, textSize, linePos);
    if (end >= textSize) return false;
    CopyLine(text, linePos, end, line);
    linePos = end + 2;
    return true;
}

bool LwsLoader::PeekLine(uint32_t n, char* line) const {
    line[0] = '\0';
    uint32_t from = linePos;
    for (uint32_t skipped = 0;; ++skipped) {
        const uint32_t end = FindLineEnd(text, textSize, from);
        if (end >= textSize) return false;
        if (skipped == n) {
            CopyLine(text, from, end, line);
            return true;
        }
        from = end + 2;
    }
}

bool LwsLoader::ParseLine(const char* line) {
    // A line of only blanks has no first word and matches nothing.
    word[0] = '\0';
    std::sscanf(line, "%63s", word);
    if (expectKeyCount) {
        if (!ReadNumKeys(line)) return false;
        expectKeyCount = false;
        return true;
    }
    for (size_t i = 0; i < kKeywordCount; ++i) {
        if (std::strcmp(word, kKeywords[i].word) != 0) continue;
        return kKeywords[i].handler == nullptr || (this->*kKeywords[i].handler)(line);
    }
    return true;
}

namespace {

// "%s %i" with the integer read as an unsigned 32-bit number; false when
// the line holds no number.
bool ReadFrameNumber(const char* line, float* target) {
    int32_t number = 0;
    if (!IntAfterWord(line, number)) return false;
    *target = static_cast<float>(static_cast<uint32_t>(number));
    return true;
}

}  // namespace

bool LwsLoader::PreviewFirstFrame(const char* line) {
    ReadFrameNumber(line, &scene->firstFrame);
    return true;
}

bool LwsLoader::PreviewLastFrame(const char* line) {
    ReadFrameNumber(line, &scene->lastFrame);
    return true;
}

bool LwsLoader::FramesPerSecond(const char* line) {
    // Kept whatever it is: key times are scaled by the scene's own rate.
    if (ReadFrameNumber(line, &scene->framesPerSecond) && scene->framesPerSecond != system->frameRate) {
        // Rates up to 2^32 - 1 are read; the log shows them whole, where an
        // int conversion of the larger ones would be undefined.
        Log("LWSLDR(PC_FramesPerSecond) - LWS player speed(%.0f) is not the same as the demo engine uses(%.0f)",
            static_cast<double>(scene->framesPerSecond), static_cast<double>(system->frameRate));
    }
    return true;
}

bool LwsLoader::AmbientColor(const char* line) {
    std::sscanf(line, "%*s %f %f %f", &scene->ambientColor[0], &scene->ambientColor[1], &scene->ambientColor[2]);
    return true;
}

bool LwsLoader::AmbientIntensity(const char* line) {
    std::sscanf(line, "%*s %f", &scene->ambientIntensity);
    return true;
}

const char* LwsLoader::SceneName() const {
    if (file != nullptr) return file->name.c_str();
    return requestedName != nullptr ? requestedName : "";
}

void LwsLoader::Log(const char* format, ...) const {
    if (debugSystem.channels == 0) return;
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    debugSystem.Write(1, message);
}
