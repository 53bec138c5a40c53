/*
 * Puts a symbolic link in place with a single rename, and later takes it away only while it still
 * points to the target it was made with. The constructor either finishes with the link in place or
 * throws.
 */
#include "device_link.h"

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace luxsim {

DeviceLink::DeviceLink(std::string path, std::string target) : path_(std::move(path)), target_(std::move(target))
{
    struct stat existing {};
    // lstat looks at the link itself, so an old link whose target is gone still counts as a link
    // and may be replaced.
    if (lstat(path_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode))
        throw std::runtime_error(path_ + " exists and is not a symbolic link");

    // Made under a temporary name and renamed, so the name never points nowhere.
    const std::string temporary = path_ + ".luxsim-" + std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(target_.c_str(), temporary.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "symlink " + temporary);
    if (rename(temporary.c_str(), path_.c_str()) != 0) {
        // The unlink that follows may change errno, so the cause of the failed rename is saved
        // first.
        const int error = errno;
        unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "rename to " + path_);
    }
    made_ = true;
}

void DeviceLink::Remove()
{
    if (!made_)
        return;
    // Cleared before the attempt, so a second call, such as the destructor's after an explicit
    // Remove, does nothing.
    made_ = false;
    std::error_code error;
    if (std::filesystem::read_symlink(path_, error) == target_)
        unlink(path_.c_str());
}

} // namespace luxsim
