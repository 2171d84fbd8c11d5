/*
 * Picks the sample with the largest resident set, earliest on ties; never call it with no samples.
 */
#include "soak/MemorySamples.h"

#include <algorithm>

namespace ombrix::soak {

const MemorySamples::Sample& MemorySamples::largest() const {
    return *std::max_element(samples_.begin(), samples_.end(), [](const Sample& a, const Sample& b) {
        return a.reading.residentKilobytes < b.reading.residentKilobytes;
    });
}

} // namespace ombrix::soak
