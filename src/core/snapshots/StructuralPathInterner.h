// A structural path ("W[0]/V[0]/B[0]") is as long as all the class names above
// its view, so writing out every path a diff compares costs views x depth x
// class-name length. The interner gives each distinct path a number instead,
// made from its parent's number and the one step the view adds: paths are
// compared by number, and a text is written only for an entry a diff returns.
#pragma once

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace ombrix {

/// Numbers structural paths so that two paths get the same number exactly when
/// their texts are equal as Unicode text: in canonical composed form, or as
/// written when a text is not valid UTF-8 (the way the diff has always compared
/// path texts). No path text is ever held whole.
///
/// A path text is cut into pieces at each "/" that follows a "]", and numbered as
/// a trie of its pieces: (number of the path so far, next piece) -> number, with
/// pieces compared by content, so no hash collision can merge two paths. Pieces
/// of the text, not one piece per view, keep class names that hold path syntax
/// exact: a root of class "A[0]/B" spells the same path as a "B" under an "A".
class StructuralPathInterner {
public:
    using PathNumber = std::uint32_t;

    /// One path as interned; compare paths by `number()`.
    class Path {
    public:
        /// Equal for two paths of one interner exactly when their texts are equal.
        [[nodiscard]] PathNumber number() const { return canonical_ != noNumber ? canonical_ : written_; }

    private:
        friend class StructuralPathInterner;
        static constexpr PathNumber noNumber = std::numeric_limits<PathNumber>::max();
        PathNumber written_ = 0;   // the pieces as written
        PathNumber canonical_ = 0; // the pieces in canonical composed form; noNumber when not valid UTF-8
    };

    /// What a root's path extends: no pieces (no view has it as its path).
    [[nodiscard]] static Path emptyPath() { return Path{}; }

    /// The path of a view of class `className` at `siblingIndex` below the view
    /// whose path is `parent` (`emptyPath()` for a root): the parent's text, "/",
    /// the class name unchanged and the index in brackets. Costs the length of the
    /// class name, whatever the depth.
    [[nodiscard]] Path child(const Path& parent, std::string_view className, std::int64_t siblingIndex);

private:
    struct PieceKey {
        PathNumber prefix;
        std::string piece;
    };
    struct PieceView {
        PathNumber prefix;
        std::string_view piece;
    };
    struct PieceHash {
        using is_transparent = void;
        std::size_t operator()(const PieceView& key) const;
        std::size_t operator()(const PieceKey& key) const { return (*this)(PieceView{key.prefix, key.piece}); }
    };
    struct PieceEqual {
        using is_transparent = void;
        static PieceView viewOf(const PieceView& key) { return key; }
        static PieceView viewOf(const PieceKey& key) { return PieceView{key.prefix, key.piece}; }
        template <typename A, typename B> bool operator()(const A& a, const B& b) const {
            const PieceView x = viewOf(a);
            const PieceView y = viewOf(b);
            return x.prefix == y.prefix && x.piece == y.piece;
        }
    };

    Path extend(const Path& prefix, std::string_view piece);
    PathNumber intern(PathNumber prefix, std::string_view piece);

    boost::unordered_flat_map<PieceKey, PathNumber, PieceHash, PieceEqual> numbers_;
    std::string step_; // the class name and bracketed index of the view being added
};

} // namespace ombrix
