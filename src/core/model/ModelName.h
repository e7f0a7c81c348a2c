#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace halvorn {

// The display name of a model, as every step carries it. Transcripts name a handful of models
// across millions of steps, so each distinct name is stored once, in a process-wide table that is
// never freed, and a name is a pointer into it: copying one copies a pointer, with no reference
// count to touch. The table takes a bounded number of short names; a name past that bound (a
// transcript naming endless models, or a very long name) gets its own reference-counted text,
// freed with its last holder, so the table cannot grow without bound.
class ModelName {
public:
    ModelName() : ModelName(std::string_view()) {}
    ModelName(std::string_view text);
    ModelName(const std::string& text) : ModelName(std::string_view(text)) {}
    ModelName(const char* text) : ModelName(std::string_view(text)) {}

    ModelName(const ModelName& other) noexcept : bits_(other.bits_) {
        if (bits_ & kCounted) text()->references.fetch_add(1, std::memory_order_relaxed);
    }
    ModelName(ModelName&& other) noexcept : bits_(other.bits_) {
        if (bits_ & kCounted) other.bits_ = emptyBits();
    }
    ModelName& operator=(const ModelName& other) noexcept {
        ModelName copy(other);
        swap(copy);
        return *this;
    }
    ModelName& operator=(ModelName&& other) noexcept {
        swap(other);
        return *this;
    }
    ~ModelName() {
        if (bits_ & kCounted) release();
    }

    const std::string& str() const { return text()->text; }
    operator const std::string&() const { return str(); }
    std::string_view view() const { return str(); }
    bool sharesTextWith(const ModelName& other) const { return bits_ == other.bits_; }
    // False for a name past the shared table's bounds.
    bool isInterned() const { return !(bits_ & kCounted); }

    friend bool operator==(const ModelName& a, const ModelName& b) {
        // Names in the table are unique per text, so two of them are equal exactly when they are one.
        if (a.bits_ == b.bits_) return true;
        if (!((a.bits_ | b.bits_) & kCounted)) return false;
        return a.view() == b.view();
    }
    friend bool operator==(const ModelName& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ModelName& a, const char* b) { return a.view() == b; }
    friend bool operator==(const ModelName& a, const std::string& b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(const ModelName& a, const ModelName& b) { return a.view() <=> b.view(); }
    friend std::ostream& operator<<(std::ostream& out, const ModelName& text);

    // Bounds of the shared table: far more names than any user meets, in a few hundred KiB.
    static constexpr size_t maxInternedNames = 1024;
    static constexpr size_t maxInternedLength = 128;

private:
    struct alignas(8) Text {
        std::string text;
        mutable std::atomic<uint32_t> references{1};  // only for counted texts
    };
    friend class ModelNameTable;

    static constexpr uintptr_t kCounted = 1;  // low bit: an own, counted text rather than a shared one

    static uintptr_t emptyBits();
    const Text* text() const { return reinterpret_cast<const Text*>(bits_ & ~kCounted); }
    void release() noexcept;
    void swap(ModelName& other) noexcept {
        const uintptr_t bits = bits_;
        bits_ = other.bits_;
        other.bits_ = bits;
    }

    uintptr_t bits_;
};

}  // namespace halvorn
