/*
 * Forwards changes of the owner's X scale to a music channel that is looked up by number at each
 * change, so no handle is kept here.
 */
#include "actions/act_mvol.h"

#include "actions/music_channels.h"
#include "actions/truncate.h"
#include "loaders/lws/lws_fields.h"
#include "scene/scene_object.h"
#include "sound/sound_library.h"

int32_t ActMvol::musicChannelIndex = 0;

bool ActMvol::Parse(const char* arguments, FileSystem*, Scene*) {
    LineFields(arguments).Int(musicChannelIndex);
    lastVolume = -2.0f;
    return true;
}

void ActMvol::Render(SceneObject* owner, float) {
    if (!owner) return;
    const float volume = owner->scale.x;
    if (volume == lastVolume) return;
    // An empty entry or a zero handle is skipped; a scale of 0.5 sets volume 20.
    if (const uint32_t* handle = music_channels::Find(musicChannelIndex); handle && *handle != 0)
        snd::ChannelSetAttributes(*handle, 0, TruncateToInt(volume * 40.0f), snd::kPanUnchanged);
    lastVolume = volume;
}
