/*
 * Creates a unique directory under /tmp and removes it with everything in it when destroyed.
 */
#include "support/TemporaryDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace ombrix::testSupport {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = "/tmp/ombrix-XXXXXX";
    // mkdtemp replaces the XXXXXX in place.
    if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Errors are ignored, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

} // namespace ombrix::testSupport
