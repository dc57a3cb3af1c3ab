#pragma once
// The engine's list of pointers: a block holding exactly `count` slots,
// reallocated to count + 1 on every append. Lists are built while loading
// and only indexed afterwards. Whether the list owns its elements is for
// the owner to say.

#include <cstdint>
#include <cstdlib>
#include <new>

template <typename T>
class GrowArray {
public:
    GrowArray() = default;
    ~GrowArray() { std::free(block_); }
    GrowArray(GrowArray&& other) noexcept : block_(other.block_), count_(other.count_) {
        other.block_ = nullptr;
        other.count_ = 0;
    }
    GrowArray& operator=(GrowArray&& other) noexcept {
        if (this != &other) {
            std::free(block_);
            block_ = other.block_;
            count_ = other.count_;
            other.block_ = nullptr;
            other.count_ = 0;
        }
        return *this;
    }
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;

    void Append(T* element) {
        void* grown = std::realloc(block_, sizeof(T*) * (static_cast<size_t>(count_) + 1));
        if (!grown) throw std::bad_alloc();
        block_ = static_cast<T**>(grown);
        block_[count_] = element;
        ++count_;
    }

    // Frees the block (not the elements).
    void Clear() {
        std::free(block_);
        block_ = nullptr;
        count_ = 0;
    }

    // Takes every slot holding `element` out, keeping the others' order.
    void Remove(const T* element) {
        uint32_t kept = 0;
        for (uint32_t i = 0; i < count_; ++i)
            if (block_[i] != element) block_[kept++] = block_[i];
        count_ = kept;
        if (count_ == 0) Clear();
    }

    uint32_t count() const { return count_; }
    T* operator[](uint32_t i) const { return block_[i]; }
    T** begin() const { return block_; }
    T** end() const { return block_ + count_; }

private:
    T** block_ = nullptr;
    uint32_t count_ = 0;
};
