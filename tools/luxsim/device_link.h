#pragma once

#include <string>

namespace luxsim {

// A symbolic link, such as DIR/COM1, to the serial side of the terminal, so
// that the window finds the simulator under a port name.
class DeviceLink {
public:
    // Replaces an old link of that name; refuses to replace anything else.
    // Throws std::system_error or std::runtime_error.
    DeviceLink(std::string path, std::string target);
    ~DeviceLink() { Remove(); }
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Removes the link unless another simulator has taken the name meanwhile.
    void Remove();

private:
    std::string path_;
    std::string target_;
    bool made_ = false;
};

} // namespace luxsim
