// Boost.JSON compiled into the build itself, in place of the installed library:
// the fuzz build instruments it for coverage, and the libc++ build needs it
// built for its own standard library.
#include <boost/json/src.hpp>
