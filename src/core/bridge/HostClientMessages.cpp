/*
 * Builds the sentences the host client throws and logs, each from fixed wording joined with
 * numbers, identifiers, paths or decoder descriptions. secondsText formats timeout values for both
 * timeout messages; every other function is one concatenation with no shared state.
 */
#include "core/bridge/HostClientMessages.h"

#include <charconv>
#include <cmath>

namespace ombrix::hostclient {

namespace {

// Joins the parts in order into one string; an empty list gives an empty string.
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    return text;
}

std::string number(int value) { return std::to_string(value); }

} // namespace

std::string secondsText(double seconds) {
    char buffer[64];
    // Plain digits for everyday magnitudes, exponent form for the extremes,
    // always the shortest digits that round-trip.
    const double magnitude = std::fabs(seconds);
    // Fixed notation from 1e-4 up to below 1e16, such as 30 or 0.5; outside that range the
    // shortest form is used, so 1e20 prints as "1e+20". Zero takes the fixed branch, so -0.0
    // prints as "-0" before the suffix check.
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, seconds);
    std::string text(buffer, result.ptr);
    // A whole number such as 30 prints as "30" and gets ".0", giving "30.0"; text that already has
    // a point or an exponent is left alone. nan and inf are not finite, so they never get the
    // suffix.
    const bool needsFraction = std::isfinite(seconds) && text.find_first_of(".e") == std::string::npos;
    if (needsFraction) text += ".0";
    return text;
}

std::string socketCreationFailed(int errorNumber) {
    return concat({"socket(AF_UNIX) failed (errno ", number(errorNumber), ")"});
}

std::string socketPathTooLong(std::string_view path) {
    // The 104 is written into the text and is not read from the limit the client checks against,
    // so the two must change together.
    return concat({"Socket path exceeds the kernel sun_path limit (104 bytes): ", path});
}

std::string connectFailed(int errorNumber) {
    return concat({"connect() failed (errno ", number(errorNumber), ") \u2014 is Ombrix.app running?"});
}

std::string writeFailed(int errorNumber) { return concat({"write() failed (errno ", number(errorNumber), ")"}); }

std::string readFailed(int errorNumber) {
    return concat({"MCPBridge socket read failed (errno ", number(errorNumber), ")."});
}

std::string connectionClosed() { return "Host MCPBridge closed the connection."; }

// The seconds go through secondsText, so the 30-second timeout for slow methods reads "within
// 30.0s".
std::string requestTimedOut(double seconds) {
    return concat({"The Ombrix host did not answer within ", secondsText(seconds),
                   "s. It may be rendering a large view, or the target app may be paused in the debugger. "
                   "Check that Ombrix.app is responsive and retry."});
}

std::string duplicateRequestIdentifier(std::string_view identifier) {
    return concat({"Request ", identifier, " is already waiting for a response."});
}

std::string connectedLog(std::string_view path) { return concat({"Connected to host MCPBridge at ", path}); }

std::string peerClosedLog() { return "Host closed the MCPBridge socket (EOF)."; }

std::string readFailedLog(int errorNumber) {
    return concat({"Read from host MCPBridge failed (errno ", number(errorNumber), ")."});
}

// The size_t limit goes through std::to_string directly, not the int helper, so large limits are
// not narrowed.
std::string frameTooLongLog(std::size_t maximumFrameLength) {
    return concat({"Host MCPBridge sent a frame longer than ", std::to_string(maximumFrameLength),
                   " bytes; closing the connection."});
}

std::string readingStoppedLog(std::string_view description) {
    return concat({"Failed to handle data from host MCPBridge (", description, "); closing the connection."});
}

std::string requestTimedOutLog(std::string_view identifier, double seconds) {
    return concat(
        {"Request ", identifier, " timed out after ", secondsText(seconds), "s with no response from the host."});
}

std::string unknownFrameKindLog(std::string_view kind) {
    return concat({"Ignoring host frame of unknown kind '", kind, "'."});
}

std::string responseDecodingFailedLog(std::string_view description) {
    return concat({"Failed to decode response frame: ", description});
}

std::string eventDecodingFailedLog(std::string_view description) {
    return concat({"Failed to decode event frame: ", description});
}

std::string unmatchedResponseLog(std::string_view identifier) {
    return concat({"Received response with no matching request identifier: ", identifier});
}

} // namespace ombrix::hostclient
