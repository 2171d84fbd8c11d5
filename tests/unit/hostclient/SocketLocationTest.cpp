/*
 * Checks how locateHostSocket picks the host socket path from OMBRIX_MCP_SOCKET_PATH.
 * SocketVariable sets or unsets the variable for one scope and restores the earlier value, so no
 * test leaks its setting into another. An unset or empty variable falls back to a path under HOME.
 * A set value is used literally: a relative one is joined to the current directory with no tilde
 * expansion, and an absolute one is returned without normalising.
 */
#include "core/bridge/SocketLocation.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace ombrix {
namespace {

// Sets the socket variable (or unsets it) for one test and restores it after.
class SocketVariable {
public:
    explicit SocketVariable(const char* value) {
        const char* previous = std::getenv(name);
        // The earlier value is copied because setenv may invalidate the pointer getenv returned.
        if (previous != nullptr) previous_ = previous;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~SocketVariable() {
        if (previous_) {
            setenv(name, previous_->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // A copy would restore the variable twice, the second time over a newer value.
    SocketVariable(const SocketVariable&) = delete;
    SocketVariable& operator=(const SocketVariable&) = delete;

private:
    static constexpr const char* name = "OMBRIX_MCP_SOCKET_PATH";
    std::optional<std::string> previous_;
};

std::string homeDefault() {
    return std::string(std::getenv("HOME")) + "/Library/Application Support/Ombrix/Host/run/ombrix-host-mcp.sock";
}

TEST(SocketLocation, UnsetOrEmptyVariableMeansTheApplicationSupportSocket) {
    // homeDefault builds a std::string from HOME, which must not be null.
    ASSERT_NE(std::getenv("HOME"), nullptr);
    {
        const SocketVariable unset(nullptr);
        EXPECT_EQ(locateHostSocket(), homeDefault());
    }
    {
        const SocketVariable empty("");
        EXPECT_EQ(locateHostSocket(), homeDefault());
    }
}

TEST(SocketLocation, TheVariableIsTakenLiterally) {
    const SocketVariable tilde("~/odd path/host.sock");
    // Relative (a tilde is no home), so joined to the current directory as is.
    EXPECT_EQ(locateHostSocket(), (std::filesystem::current_path() / "~/odd path/host.sock").string());

    // ".." is kept as written. The two guards unwind in reverse order: this one restores the tilde
    // value, then the first restores the original.
    const SocketVariable absolute("/tmp/../tmp/host.sock");
    EXPECT_EQ(locateHostSocket(), "/tmp/../tmp/host.sock");
}

} // namespace
} // namespace ombrix
