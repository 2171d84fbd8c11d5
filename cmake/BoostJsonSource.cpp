// Boost.JSON compiled into the build itself, in place of the installed library:
// the fuzz build instruments it for coverage, the libc++ build needs it built
// for its own standard library, and the server and release binaries load no
// Boost library at run time, which a Boost upgrade could break.
#include <boost/json/src.hpp>
