#include "ModelName.h"

#include <ostream>

#include <mutex>
#include <unordered_map>

namespace halvorn {

// The process-wide names. Entries are never removed, so a name's text lives as long as the
// process and any thread may read it without a lock once it holds the pointer.
class ModelNameTable {
public:
    using Text = ModelName::Text;

    static ModelNameTable& shared() {
        // Never destroyed: names may be read by static objects during exit.
        static ModelNameTable* const table = new ModelNameTable;
        return *table;
    }

    // The shared text, or null when the name is beyond the table's bounds.
    const Text* find(std::string_view name) {
        if (name.size() > ModelName::maxInternedLength) return nullptr;
        const std::lock_guard lock(mutex_);
        if (const auto found = texts_.find(name); found != texts_.end()) return found->second;
        if (texts_.size() >= ModelName::maxInternedNames) return nullptr;
        const Text* text = new Text{std::string(name)};
        texts_.emplace(text->text, text);  // keyed by the text's own bytes, which never move
        return text;
    }

    const Text* empty() const { return empty_; }

private:
    // "Auto" is every step's name until a model is selected: it must be shared even when a
    // transcript has filled the table with other names first.
    ModelNameTable() : empty_(find(std::string_view())) { find("Auto"); }

    std::mutex mutex_;
    std::unordered_map<std::string_view, const Text*> texts_;
    const Text* empty_;
};

ModelName::ModelName(std::string_view text) {
    if (const Text* shared = ModelNameTable::shared().find(text)) {
        bits_ = reinterpret_cast<uintptr_t>(shared);
        return;
    }
    bits_ = reinterpret_cast<uintptr_t>(new Text{std::string(text)}) | kCounted;
}

uintptr_t ModelName::emptyBits() { return reinterpret_cast<uintptr_t>(ModelNameTable::shared().empty()); }

void ModelName::release() noexcept {
    const Text* counted = text();
    if (counted->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete counted;
}

std::ostream& operator<<(std::ostream& out, const ModelName& text) { return out << text.view(); }

}  // namespace halvorn
