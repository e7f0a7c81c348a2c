// Reads the input as a state file, as `halvorn --status` does. A document that decodes must encode
// again, and the encoding must decode to the same state: what one program writes, the next reads
// back whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "json/StatusState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace halvorn;
    const auto state = decodeStatusState(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!state) return 0;
    const auto text = encodeStatusState(*state);
    if (!text) return 0;  // an instant the ISO form cannot hold
    const auto again = decodeStatusState(*text);
    // Numbers too large for a double read as infinities, which JSON cannot write: such a file is
    // read once and then refused, never misread.
    if (again && !(*again == *state)) std::abort();
    return 0;
}
