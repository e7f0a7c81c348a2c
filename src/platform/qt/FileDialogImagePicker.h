#pragma once

#include "ImageFilePicker.h"

namespace halvorn {

// A modal open dialog for one existing image file (PNG, JPEG, SVG, ICNS and whatever else the
// installed image plugins read).
class FileDialogImagePicker final : public ImageFilePicker {
public:
    std::optional<std::string> pickImageFile(const std::string& title, const std::string& message) override;
};

}  // namespace halvorn
