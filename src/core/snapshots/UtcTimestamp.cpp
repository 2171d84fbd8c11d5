/*
 * Formats an instant as "YYYY-MM-DDTHH:MM:SSZ" using only the chrono calendar types, so the local
 * time zone plays no part. The instant is first floored to whole seconds and split into a day and
 * a time within it. Each field is then zero-padded by a helper that puts any minus sign ahead of
 * the padding.
 */
#include "core/snapshots/UtcTimestamp.h"

namespace ombrix {

namespace {

// Pads the digits, not the sign: 7 at width 2 gives "07", and -5 at width 4 gives "-0005". Wider
// values are never cut.
void appendPadded(std::string& out, long long value, int width) {
    if (value < 0) {
        out += '-';
        value = -value;
    }
    const std::string digits = std::to_string(value);
    for (int missing = width - static_cast<int>(digits.size()); missing > 0; --missing) {
        out += '0';
    }
    out += digits;
}

} // namespace

std::string utcTimestampText(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    // system_clock counts Unix time, which is UTC without leap seconds.
    const auto wholeSeconds = floor<seconds>(instant);
    // Flooring rather than truncating keeps the time of day non-negative before 1970: -1 s gives
    // day 1969-12-31 and 86399 s, which prints as 23:59:59.
    const auto day = floor<days>(wholeSeconds);
    const year_month_day date{day};
    const hh_mm_ss timeOfDay{wholeSeconds - day};

    std::string text;
    appendPadded(text, static_cast<int>(date.year()), 4);
    text += '-';
    appendPadded(text, static_cast<unsigned>(date.month()), 2);
    text += '-';
    appendPadded(text, static_cast<unsigned>(date.day()), 2);
    text += 'T';
    appendPadded(text, timeOfDay.hours().count(), 2);
    text += ':';
    appendPadded(text, timeOfDay.minutes().count(), 2);
    text += ':';
    appendPadded(text, timeOfDay.seconds().count(), 2);
    text += 'Z';
    return text;
}

} // namespace ombrix
