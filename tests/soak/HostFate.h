// What the soak's test host does with one bridge request, and what the client
// must then see. The driver plans a fate for every host-bound request it sends;
// the host takes the fates in the order the bridge requests arrive.
#pragma once

#include <cstdint>
#include <string_view>

namespace ombrix::soak {

enum class HostFateKind : std::uint8_t {
    answer,             // a result that carries the fate's marker
    errorPayload,       // a response with an error payload
    garbageThenAnswer,  // a line that is no usable response, then the answer, in one write
    splitAnswer,        // the answer in two writes, 10 ms apart
    closeWithoutAnswer, // the connection closed while the request waits
    closeMidLine,       // half of the answer, then the connection closed
    stallNoAnswer,      // no answer: the request times out after 10 s
    stallLateAnswer,    // the answer 10.5 s late: the request times out, the answer is dropped
};

/// One planned fate; `number` counts fates from 1 and marks the answer, so a
/// reply proves which bridge request it came from.
struct HostFate {
    HostFateKind kind = HostFateKind::answer;
    std::uint64_t number = 0;
};

[[nodiscard]] constexpr std::string_view fateName(HostFateKind kind) {
    switch (kind) {
    case HostFateKind::answer: return "answer";
    case HostFateKind::errorPayload: return "error payload";
    case HostFateKind::garbageThenAnswer: return "garbage, then answer";
    case HostFateKind::splitAnswer: return "answer in two writes";
    case HostFateKind::closeWithoutAnswer: return "close without answer";
    case HostFateKind::closeMidLine: return "close mid-line";
    case HostFateKind::stallNoAnswer: return "stall, no answer";
    case HostFateKind::stallLateAnswer: return "stall, late answer";
    }
    return "?";
}

inline constexpr std::size_t hostFateKindCount = 8;

} // namespace ombrix::soak
