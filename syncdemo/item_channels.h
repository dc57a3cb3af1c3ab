#pragma once
// Tracks that drive one motion channel of one item of a part's scene:
// "PART:ITEM.CHANNEL", e.g. "city:Camera.heading". While such a track has
// keys its value replaces the channel's envelope (angles in degrees); when it
// has none the scene's own envelope is back.

#include <array>
#include <memory>
#include <string>

struct Envelope;
struct Scene;

namespace syncdemo {

// The channels a track can name, in the engine's motion channel order
// (position x, y, z; heading, pitch, bank; scale x, y, z).
inline constexpr std::array<const char*, 9> kChannelNames = {
    "position.x", "position.y", "position.z", "heading", "pitch", "bank", "scale.x", "scale.y", "scale.z",
};

struct ItemChannelName {
    std::string part;
    std::string item;
    int channel = 0;  // index into kChannelNames
};

// Splits a track name at its first ':' and before its channel. False when
// the name is not of that form (no ':', an empty part or item, no known
// channel at its end).
bool ParseItemChannelName(const std::string& trackName, ItemChannelName* name);

// One channel of one item of a scene, found by the item's name: an object's
// item name, its object file's name or that name without its extension, a
// camera's or a light's name; the first in the scene's lists (objects,
// cameras, lights). An empty slot (and `why` set) when there is no such
// item or the item has no such channel (cameras have no scale, lights
// only move).
class ItemChannel {
public:
    ItemChannel() = default;
    ItemChannel(Scene& scene, const ItemChannelName& name, std::string* why);
    ~ItemChannel();
    ItemChannel(ItemChannel&& other) noexcept;
    ItemChannel& operator=(ItemChannel&& other) noexcept;
    ItemChannel(const ItemChannel&) = delete;
    ItemChannel& operator=(const ItemChannel&) = delete;

    bool Found() const { return slot_ != nullptr; }
    // The channel holds `value` (track units: degrees for angles) at every
    // time, until Release.
    void Hold(double value);
    // The scene's own envelope again.
    void Release();

private:
    std::unique_ptr<Envelope>* slot_ = nullptr;
    std::unique_ptr<Envelope> own_;    // the scene's envelope while held
    std::unique_ptr<Envelope> held_;   // the constant one, kept to be reused
    bool holding_ = false;
    bool angle_ = false;
};

}  // namespace syncdemo
