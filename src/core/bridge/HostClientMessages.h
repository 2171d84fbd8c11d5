// Every error text and log line of the host client, in one place, so their
// exact wording can be read and tested together.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::hostclient {

/// Seconds as the shortest decimal text that reads back exactly, with ".0"
/// after a whole number: 10 -> "10.0", 0.25 -> "0.25".
std::string secondsText(double seconds);

// Errors handed to the callers of `send`.
std::string socketCreationFailed(int errorNumber);
std::string socketPathTooLong(std::string_view path);
std::string connectFailed(int errorNumber);
std::string writeFailed(int errorNumber);
std::string readFailed(int errorNumber);
std::string connectionClosed();
std::string requestTimedOut(double seconds);
std::string duplicateRequestIdentifier(std::string_view identifier);

// Log lines.
std::string connectedLog(std::string_view path);
std::string peerClosedLog();
std::string readFailedLog(int errorNumber);
std::string frameTooLongLog(std::size_t maximumFrameLength);
std::string readingStoppedLog(std::string_view description);
std::string requestTimedOutLog(std::string_view identifier, double seconds);
std::string unknownFrameKindLog(std::string_view kind);
std::string responseDecodingFailedLog(std::string_view description);
std::string eventDecodingFailedLog(std::string_view description);
std::string unmatchedResponseLog(std::string_view identifier);

} // namespace ombrix::hostclient
