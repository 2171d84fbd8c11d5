// Boost.JSON compiled into the fuzz build itself (in place of the prebuilt
// library), so that its parser carries coverage instrumentation as well.
#include <boost/json/src.hpp>
