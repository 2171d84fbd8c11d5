#include "server/RequestIdentifier.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <algorithm>
#include <cctype>

namespace ombrix {

std::string makeRequestIdentifier() {
    // One generator for the process: it draws from the operating system's
    // entropy, and the server's thread is the only caller.
    static boost::uuids::random_generator generator;
    std::string text = boost::uuids::to_string(generator());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::toupper(character)); });
    return text;
}

} // namespace ombrix
