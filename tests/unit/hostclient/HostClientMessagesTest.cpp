/*
 * Pins the exact text of the host client's user-facing errors and log lines, and the number
 * formatting used for the seconds inside them. secondsText gives the shortest decimal that reads
 * back as the same double, adds ".0" when that text is a whole number, and uses exponent form for
 * very small or very large values. The other tests compare whole strings, so any change to
 * wording, punctuation, the dash bytes or where the errno goes makes them fail.
 */
#include "core/bridge/HostClientMessages.h"

#include <gtest/gtest.h>

namespace ombrix::hostclient {
namespace {

TEST(HostClientMessages, SecondsAreShortestDecimalTextWithPointZeroForWholeNumbers) {
    // 1.0/3 needs sixteen threes because no shorter text reads back as the same double;
    // 123456789.0 stays in plain notation while 1e20 switches to exponent form, and 1e-5 keeps a
    // two-digit exponent.
    const std::pair<double, const char*> cases[] = {
        {10.0, "10.0"},
        {30.0, "30.0"},
        {0.05, "0.05"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.3333333333333333"},
        {123456789.0, "123456789.0"},
        {1e-5, "1e-05"},
        {1e20, "1e+20"},
    };
    // Streaming the value into the failure message names the case that broke.
    for (const auto& [seconds, expected] : cases) EXPECT_EQ(secondsText(seconds), expected) << seconds;
}

TEST(HostClientMessages, TimeoutTextsNameTheSeconds) {
    EXPECT_EQ(requestTimedOut(10.0),
              "The Ombrix host did not answer within 10.0s. It may be rendering a large view, or the target app may "
              "be paused in the debugger. Check that Ombrix.app is responsive and retry.");
    // The log form names the request identifier and leaves out the advice that the user-facing
    // text gives.
    EXPECT_EQ(requestTimedOutLog("3F2A8C1E-5B7D-4E09-A6C4-1D2E3F405B6A", 30.0),
              "Request 3F2A8C1E-5B7D-4E09-A6C4-1D2E3F405B6A timed out after 30.0s with no response from the host.");
}

TEST(HostClientMessages, SocketErrorsCarryTheErrorNumber) {
    // The dash is U+2014, three bytes in UTF-8.
    EXPECT_EQ(connectFailed(61), "connect() failed (errno 61) \xE2\x80\x94 is Ombrix.app running?");
    EXPECT_EQ(socketCreationFailed(24), "socket(AF_UNIX) failed (errno 24)");
    EXPECT_EQ(writeFailed(32), "write() failed (errno 32)");
    EXPECT_EQ(readFailed(54), "MCPBridge socket read failed (errno 54).");
    EXPECT_EQ(readFailedLog(54), "Read from host MCPBridge failed (errno 54).");
    // The path is appended as given after the colon; a short one is enough here because only the
    // wording is checked.
    EXPECT_EQ(socketPathTooLong("/x"), "Socket path exceeds the kernel sun_path limit (104 bytes): /x");
}

TEST(HostClientMessages, TheLinesOfAConnectionClosedByTheClientNameTheCause) {
    EXPECT_EQ(frameTooLongLog(1073741824),
              "Host MCPBridge sent a frame longer than 1073741824 bytes; closing the connection.");
    EXPECT_EQ(readingStoppedLog("std::bad_alloc"),
              "Failed to handle data from host MCPBridge (std::bad_alloc); closing the connection.");
}

} // namespace
} // namespace ombrix::hostclient
