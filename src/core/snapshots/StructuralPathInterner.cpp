#include "core/snapshots/StructuralPathInterner.h"

#include "core/snapshots/CanonicalText.h"

#include <boost/container_hash/hash.hpp>

#include <functional>
#include <optional>

namespace ombrix {

std::size_t StructuralPathInterner::PieceHash::operator()(const PieceView& key) const {
    std::size_t seed = std::hash<std::string_view>{}(key.piece);
    boost::hash_combine(seed, key.prefix);
    return seed;
}

StructuralPathInterner::Path StructuralPathInterner::child(const Path& parent, std::string_view className,
                                                           std::int64_t siblingIndex) {
    step_.assign(className);
    step_ += '[';
    step_ += std::to_string(siblingIndex);
    step_ += ']';
    // The "/" before the step follows the parent's closing "]", so it always cuts;
    // inside the step, only a "]/" that the class name itself holds does.
    const std::string_view step = step_;
    Path path = parent;
    std::size_t start = 0;
    for (std::size_t cut = step.find("]/"); cut != std::string_view::npos; cut = step.find("]/", start)) {
        path = extend(path, step.substr(start, cut + 1 - start));
        start = cut + 2;
    }
    return extend(path, step.substr(start));
}

// Canonical composition never joins anything to "/" or "]", nor makes either
// of them, so a text's canonical form is its pieces' canonical forms cut at the
// same places, and it is valid UTF-8 exactly when every piece is.
StructuralPathInterner::Path StructuralPathInterner::extend(const Path& prefix, std::string_view piece) {
    Path next;
    next.written_ = intern(prefix.written_, piece);
    if (prefix.canonical_ == Path::noNumber) {
        next.canonical_ = Path::noNumber;
        return next;
    }
    // Real class names are ASCII: their canonical form is the text as written.
    std::optional<std::string> canonicalPiece;
    if (!isAsciiText(piece)) {
        canonicalPiece = canonicalComposedFormIfValid(piece);
        if (!canonicalPiece) {
            next.canonical_ = Path::noNumber;
            return next;
        }
    }
    const std::string_view canonical = canonicalPiece ? std::string_view(*canonicalPiece) : piece;
    next.canonical_ = prefix.canonical_ == prefix.written_ && canonical == piece ? next.written_
                                                                                 : intern(prefix.canonical_, canonical);
    return next;
}

StructuralPathInterner::PathNumber StructuralPathInterner::intern(PathNumber prefix, std::string_view piece) {
    if (const auto found = numbers_.find(PieceView{prefix, piece}); found != numbers_.end()) {
        return found->second;
    }
    // 0 is the empty path; the pieces of a path can be no more than the bytes of
    // the class names it was made from, far below the largest number.
    const auto number = static_cast<PathNumber>(numbers_.size() + 1);
    numbers_.emplace(PieceKey{prefix, std::string(piece)}, number);
    return number;
}

} // namespace ombrix
