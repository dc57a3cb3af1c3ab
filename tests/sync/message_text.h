#pragma once
// An editor's message as one short line ("SetKey 1 8 -2.250000 3", track,
// row, value, interpolation), so that a test's mismatch shows which field
// differs.

#include <string>
#include <vector>

#include "sync/protocol.h"

namespace testeditor {

std::string MessageText(const synctrack::EditorMessage& message);
std::vector<std::string> MessageTexts(const std::vector<synctrack::EditorMessage>& messages);

}  // namespace testeditor
