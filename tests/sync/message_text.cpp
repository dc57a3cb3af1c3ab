#include "message_text.h"

namespace testeditor {

std::string MessageText(const synctrack::EditorMessage& m) {
    using synctrack::Command;
    switch (m.command) {
    case Command::SetKey:
        return "SetKey " + std::to_string(m.track) + " " + std::to_string(m.key.row) + " " +
               std::to_string(m.key.value) + " " + std::to_string(static_cast<int>(m.key.interpolation));
    case Command::DeleteKey:
        return "DeleteKey " + std::to_string(m.track) + " " + std::to_string(m.key.row);
    case Command::SetRow:
        return "SetRow " + std::to_string(m.row);
    case Command::Pause:
        return m.paused ? "Pause 1" : "Pause 0";
    case Command::SaveTracks:
        return "SaveTracks";
    case Command::GetTrack:
        return "GetTrack";
    }
    return "command " + std::to_string(static_cast<int>(m.command));
}

std::vector<std::string> MessageTexts(const std::vector<synctrack::EditorMessage>& messages) {
    std::vector<std::string> texts;
    for (const synctrack::EditorMessage& m : messages) texts.push_back(MessageText(m));
    return texts;
}

}  // namespace testeditor
