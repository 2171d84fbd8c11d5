// A fresh directory under /tmp for one test, removed with everything in it at
// the end. Kept short so socket paths inside it stay well below the kernel limit.
#pragma once

#include <filesystem>

namespace ombrix::testSupport {

class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace ombrix::testSupport
