// Linked into every test executable: scenes are read as the demo reads them,
// with the engine's action item kinds known.

#include "actions/action_kinds.h"

namespace {
const bool registered = (RegisterActionItems(), true);
}  // namespace
