/*
 * Loads a module into the item's own SoundSystem and starts it on the first Render, looking at the
 * owner only for its volume. The handle's address is registered as a music channel, so Delete has
 * to withdraw it before the item goes.
 */
#include "actions/act_mod.h"

#include <cmath>

#include "actions/music_channels.h"
#include "actions/truncate.h"
#include "loaders/lws/lws_fields.h"
#include "scene/scene_object.h"
#include "sound/sound_library.h"
#include "vfs/file_system.h"

bool ActMod::Parse(const char* arguments, FileSystem* fileSystem, Scene*) {
    // Numbered whether or not its module loads, so the numbers follow the
    // scene files alone.
    if (channelNumber < 0) channelNumber = music_channels::Register(&sound.music);
    char fileName[256] = {};
    int32_t unused[2] = {0, 0};
    LineFields fields(arguments);
    if (!fields.Word(fileName, sizeof fileName)) return false;
    fields.Int(startOrder);
    fields.Int(unused[0]);
    fields.Int(unused[1]);
    MemoryFile* file = fileSystem ? fileSystem->Open(fileName) : nullptr;
    if (!file) return false;
    sound.Load(file);
    playing = 0;
    return true;
}

void ActMod::Render(SceneObject* owner, float) {
    if (!owner) return;
    const float volume = std::fabs(owner->scale.x);
    // fabs never yields the initial -2, so the first Render always sets the volume.
    if (volume != lastVolume) {
        snd::ChannelSetAttributes(sound.music, 0, TruncateToInt(volume * 40.0f), snd::kPanUnchanged);
        lastVolume = volume;
    }
    if (!playing) {
        sound.Play(static_cast<uint16_t>(startOrder), 0, true);
        playing = 1;
    }
}

void ActMod::Delete() {
    if (playing) sound.Stop();
    sound.Free();
    music_channels::Unregister(channelNumber);
    // Back to -1, so that another Parse would register anew.
    channelNumber = -1;
}
