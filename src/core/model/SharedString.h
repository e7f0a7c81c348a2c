#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace halvorn {

// An immutable string whose text is shared by every copy. A transcript holds millions of steps but
// only a handful of model names, so steps share one text per name instead of carrying a copy each.
class SharedString {
public:
    SharedString() : text_(emptyText()) {}
    SharedString(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
    SharedString(const char* text) : SharedString(std::string(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    std::string_view view() const { return *text_; }
    bool sharesTextWith(const SharedString& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedString& a, const SharedString& b) {
        return a.text_ == b.text_ || *a.text_ == *b.text_;
    }
    friend bool operator==(const SharedString& a, std::string_view b) { return a.view() == b; }

private:
    static const std::shared_ptr<const std::string>& emptyText() {
        static const auto empty = std::make_shared<const std::string>();
        return empty;
    }

    std::shared_ptr<const std::string> text_;
};

}  // namespace halvorn
