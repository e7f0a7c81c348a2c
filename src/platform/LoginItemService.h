#pragma once

namespace halvorn {

// Starting the program when the user logs in.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    // False when the change could not be made; the previous state then stays.
    virtual bool registerItem() = 0;
    virtual bool unregisterItem() = 0;
    virtual bool isEnabled() const = 0;
};

}  // namespace halvorn
