// Stable sorting of the members of one JSON object, which are few (a view node
// has about a dozen): there insertion sort beats std::stable_sort, which always
// allocates a buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

namespace ombrix {

/// Sorts [first, last) by `less`, keeping equal elements in their input order.
template <typename Iterator, typename Less> void smallStableSort(Iterator first, Iterator last, Less less) {
    constexpr std::ptrdiff_t insertionSortLimit = 24;
    if (last - first > insertionSortLimit) {
        std::stable_sort(first, last, less);
        return;
    }
    if (first == last) {
        return;
    }
    for (Iterator it = first + 1; it != last; ++it) {
        if (!less(*it, *(it - 1))) {
            continue;
        }
        auto moving = std::move(*it);
        Iterator hole = it;
        do {
            *hole = std::move(*(hole - 1));
            --hole;
        } while (hole != first && less(moving, *(hole - 1)));
        *hole = std::move(moving);
    }
}

} // namespace ombrix
