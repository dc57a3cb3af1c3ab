#include "message_box_recorder.h"

namespace {
std::vector<RecordedBox> recorded;

void Record(platform::Window* owner, const char* title, const char* text, platform::BoxIcon icon) {
    recorded.push_back({title ? title : "", text ? text : "", icon, owner != nullptr});
}
}  // namespace

MessageBoxRecorder::MessageBoxRecorder() {
    recorded.clear();
    platform::SetMessageBoxHook(Record);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    platform::SetMessageBoxHook(nullptr);
    recorded.clear();
}

const std::vector<RecordedBox>& MessageBoxRecorder::boxes() const { return recorded; }
