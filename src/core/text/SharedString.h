/*
 * A reference-counted immutable string. Each non-empty value points to a heap Text holding an
 * atomic count: copies increment the count, moves take over the pointer, and the last release
 * deletes the Text. An empty string has a null pointer and reads through a shared static empty
 * string. Equality compares pointers first, then contents.
 */
#pragma once

#include <atomic>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace halvorn {

// An immutable string whose text is shared by every copy: copying one increments a count instead
// of allocating. The scanner hands out every conversation's id and title on every scan, so records
// share the texts its cache holds.
class SharedString {
public:
    SharedString() = default;
    SharedString(std::string text);
    SharedString(std::string_view text) : SharedString(std::string(text)) {}
    SharedString(const char* text) : SharedString(std::string(text)) {}

    // A relaxed increment is enough here: the copied-from object already holds a reference, so the
    // text cannot be deleted meanwhile.
    SharedString(const SharedString& other) noexcept : text_(other.text_) {
        if (text_) text_->references.fetch_add(1, std::memory_order_relaxed);
    }
    SharedString(SharedString&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    // Copy-and-swap: the old text is released by the destructor of `copy`, so self-assignment
    // keeps the count right.
    SharedString& operator=(const SharedString& other) noexcept {
        SharedString copy(other);
        swap(copy);
        return *this;
    }
    // Moving only swaps pointers; this object's old text is released when `other` is destroyed.
    SharedString& operator=(SharedString&& other) noexcept {
        swap(other);
        return *this;
    }
    ~SharedString() { release(); }

    const std::string& str() const { return text_ ? text_->text : emptyText(); }
    operator const std::string&() const { return str(); }
    std::string_view view() const { return str(); }
    bool empty() const { return str().empty(); }
    size_t size() const { return str().size(); }
    bool sharesTextWith(const SharedString& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedString& a, const SharedString& b) {
        return a.text_ == b.text_ || a.view() == b.view();
    }
    friend bool operator==(const SharedString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedString& a, const char* b) { return a.view() == b; }
    friend bool operator==(const SharedString& a, const std::string& b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(const SharedString& a, const SharedString& b) {
        return a.view() <=> b.view();
    }
    friend std::ostream& operator<<(std::ostream& out, const SharedString& text);

private:
    struct Text {
        std::atomic<uint32_t> references{1};
        std::string text;
    };

    static const std::string& emptyText();
    void release() noexcept {
        // Acquire-release ordering on the decrement makes every earlier use by the other owners
        // happen before the delete.
        if (text_ && text_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete text_;
        text_ = nullptr;
    }
    void swap(SharedString& other) noexcept {
        Text* text = text_;
        text_ = other.text_;
        other.text_ = text;
    }

    Text* text_ = nullptr;  // null for the empty string
};

}  // namespace halvorn
