/*
 * Lets a track value stand in for one motion envelope of a scene item. ParseItemChannelName splits
 * the track's name, the ItemChannel constructor finds the envelope's slot inside the scene, and
 * Hold and Release swap a constant envelope in and out of that slot. The slot is a pointer into
 * the scene, so the scene has to stay alive while a channel is held, up to and including the
 * Release in the destructor.
 */
#include "syncdemo/item_channels.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "scene/scene.h"

namespace syncdemo {

bool ParseItemChannelName(const std::string& trackName, ItemChannelName* name) {
    const size_t colon = trackName.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string_view rest = std::string_view(trackName).substr(colon + 1);
    // Matching from the end allows dots in the item: "city:ball.lwo.position.x" gives part "city",
    // item "ball.lwo" and channel 0. *name is written only on a match.
    for (size_t i = 0; i < kChannelNames.size(); ++i) {
        const std::string_view channel = kChannelNames[i];
        // ITEM '.' CHANNEL, with at least one byte of item.
        if (rest.size() < channel.size() + 2 || rest.substr(rest.size() - channel.size()) != channel ||
            rest[rest.size() - channel.size() - 1] != '.')
            continue;
        name->part = trackName.substr(0, colon);
        name->item = std::string(rest.substr(0, rest.size() - channel.size() - 1));
        name->channel = static_cast<int>(i);
        return true;
    }
    return false;
}

namespace {

bool NamesObject(const SceneObject& object, const std::string& name) {
    if (object.itemName && *object.itemName == name) return true;
    if (!object.fileName) return false;
    const std::string& file = *object.fileName;
    if (file == name) return true;
    const size_t dot = file.rfind('.');
    // Only the last extension is dropped: "a.b.lwo" answers to "a.b" but not to "a". A name whose
    // only dot comes first has no shorter form.
    return dot != std::string::npos && dot > 0 && file.compare(0, dot, name) == 0 && dot == name.size();
}

}  // namespace

ItemChannel::ItemChannel(Scene& scene, const ItemChannelName& name, std::string* why) {
    const int channel = name.channel;
    angle_ = channel >= Heading && channel <= Bank;
    for (uint32_t i = 0; i < scene.objects.count(); ++i) {
        if (NamesObject(*scene.objects[i], name.item)) {
            slot_ = &scene.objects[i]->channels[static_cast<size_t>(channel)];
            return;
        }
    }
    for (uint32_t i = 0; i < scene.cameras.count(); ++i) {
        Camera& camera = *scene.cameras[i];
        // The first item of the name settles the search: if a camera matches but lacks the
        // channel, lights of the same name are not tried.
        if (!camera.name || *camera.name != name.item) continue;
        if (static_cast<size_t>(channel) >= camera.channels.size()) {
            *why = "a camera has no " + std::string(kChannelNames[static_cast<size_t>(channel)]) + " channel";
            return;
        }
        slot_ = &camera.channels[static_cast<size_t>(channel)];
        return;
    }
    for (uint32_t i = 0; i < scene.lights.count(); ++i) {
        Light& light = *scene.lights[i];
        if (!light.name || *light.name != name.item) continue;
        if (channel > PositionZ) {
            *why = "a light only moves; it has no " + std::string(kChannelNames[static_cast<size_t>(channel)]) +
                   " channel";
            return;
        }
        slot_ = &light.channels[static_cast<size_t>(channel)];
        return;
    }
    *why = "no item named \"" + name.item + "\" in the scene";
}

ItemChannel::~ItemChannel() { Release(); }

// The member defaults leave nothing held, so the Release inside the assignment does nothing here.
ItemChannel::ItemChannel(ItemChannel&& other) noexcept { *this = std::move(other); }

ItemChannel& ItemChannel::operator=(ItemChannel&& other) noexcept {
    if (this == &other) return *this;
    // Gives back the envelope this object holds before slot_ is overwritten; otherwise the old
    // scene would keep the constant one.
    Release();
    slot_ = std::exchange(other.slot_, nullptr);
    own_ = std::move(other.own_);
    held_ = std::move(other.held_);
    holding_ = std::exchange(other.holding_, false);
    angle_ = other.angle_;
    return *this;
}

void ItemChannel::Hold(double value) {
    if (slot_ == nullptr) return;
    if (!held_) {
        held_ = std::make_unique<Envelope>();
        held_->keys.resize(1);
    }
    // A track value of 90 for heading is stored as about 1.5708 radians; positions and scales pass
    // unchanged.
    const double radians = angle_ ? value * (M_PI / 180.0) : value;
    // The scene's envelope is put aside only on the first Hold. Doing so again would store the
    // constant envelope as the scene's own.
    if (!holding_) {
        own_ = std::move(*slot_);
        holding_ = true;
        *slot_ = std::move(held_);
    }
    (*slot_)->keys[0].value = static_cast<float>(radians);
}

void ItemChannel::Release() {
    if (slot_ == nullptr || !holding_) return;
    // The constant envelope is kept for the next Hold, and the slot gets back just what it had,
    // even if that was null.
    held_ = std::move(*slot_);
    *slot_ = std::move(own_);
    holding_ = false;
}

}  // namespace syncdemo
