#pragma once
// A sync track: a name and keys at whole rows of the music, each a value and
// the way it moves on to the next key. Values are evaluated as the Rocket
// sync library does, so a demo plays what its editor showed. (The namespace
// is synctrack: POSIX already has a function named sync.)

#include <cstdint>
#include <string>
#include <vector>

namespace synctrack {

// How a key's value moves to the next key's, t running from 0 at the key to
// 1 at the next key. The numbers are the editor's and the files'.
enum class Interpolation : uint8_t {
    Step = 0,    // holds the value until the next key
    Linear = 1,  // t
    Smooth = 2,  // t * t * (3 - 2 t)
    Ramp = 3,    // t * t
};
constexpr uint8_t kMaxInterpolation = 3;

// A key's value as its 32 bits (IEEE single precision), as the player
// track files and the editor's protocol carry it, and back.
uint32_t ValueBits(float value);
float ValueFromBits(uint32_t bits);

struct Key {
    uint32_t row = 0;
    float value = 0.0f;
    Interpolation interpolation = Interpolation::Step;
};

class Track {
public:
    Track() = default;
    explicit Track(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    // Sorted by row, one key per row.
    const std::vector<Key>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

    // The value at a fractional row: the key at or before floor(row) moves
    // toward the next key by its interpolation. Before the first key the
    // first key's value, after the last the last key's, 0 without keys.
    double Value(double row) const;

    // Puts a key at its row, replacing a key already there.
    void SetKey(const Key& key);
    // Removes the key at `row`; false when there is none.
    bool DeleteKey(uint32_t row);
    void Clear() { keys_.clear(); }
    // Takes keys in any order; false (and the track unchanged) when two of
    // them share a row or an interpolation is above kMaxInterpolation.
    bool SetKeys(std::vector<Key> keys);

private:
    std::string name_;
    std::vector<Key> keys_;
};

}  // namespace synctrack
