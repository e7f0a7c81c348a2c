#pragma once

#include <optional>
#include <string>

namespace halvorn {

// Asks the user for one image file, modally. Nothing when the user cancels.
class ImageFilePicker {
public:
    virtual ~ImageFilePicker() = default;
    virtual std::optional<std::string> pickImageFile(const std::string& title, const std::string& message) = 0;
};

}  // namespace halvorn
