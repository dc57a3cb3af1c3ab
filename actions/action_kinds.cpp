// The table of the engine's action item kinds.

#include "actions/action_kinds.h"

#include <iterator>

#include "actions/act_bamm.h"
#include "actions/act_cam.h"
#include "actions/act_fade.h"
#include "actions/act_mod.h"
#include "actions/act_mvol.h"
#include "actions/act_pip.h"
#include "actions/act_sfx.h"
#include "actions/act_sps.h"

namespace {

// One instantiation per item class, so the table can hold constructors as ordinary function
// pointers.
template <typename Item>
ActionItem* Make() {
    return new Item();
}

// Static storage keeps the pointer that EngineActionKinds returns valid for the whole program.
constexpr ActionKind kKinds[] = {
    {"ACTCAM", 2, &Make<ActCam>},   {"ACTBAMM", 2, &Make<ActBamm>}, {"ACTMOD", 1, &Make<ActMod>},
    {"ACTSFX", 1, &Make<ActSfx>},   {"ACTFADE", 2, &Make<ActFade>}, {"ACTPIP", 1, &Make<ActPip>},
    {"ACTSPS", 2, &Make<ActSps>},   {"ACTMVOL", 1, &Make<ActMvol>},
};

}  // namespace

// The count follows the table's length, now 8; callers that do not need it may pass null.
const ActionKind* EngineActionKinds(uint32_t* count) {
    if (count) *count = static_cast<uint32_t>(std::size(kKinds));
    return kKinds;
}

void RegisterActionItems() {
    uint32_t count = 0;
    const ActionKind* kinds = EngineActionKinds(&count);
    SetActionKinds(kinds, count);
}
