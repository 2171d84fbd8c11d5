# Shared compile settings and the directory-globbing helpers, so that adding a
# source file never needs an edit here.

add_library(ombrix_warnings INTERFACE)
target_compile_options(ombrix_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)

# Strict only where the toolchain is known: a user's newer compiler or Boost
# may warn about something new, which must not stop their build. Interfaces
# Asio has deprecated are hidden here, since later Boost releases remove them.
if(OMBRIX_STRICT)
  target_compile_options(ombrix_warnings INTERFACE -Werror)
  add_compile_definitions(BOOST_ASIO_NO_DEPRECATED)
endif()

add_library(ombrix_sanitizers INTERFACE)
if(OMBRIX_SANITIZE)
  set(_ombrix_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang 14 cannot represent function-type checks across coroutine frame sections.
    list(APPEND _ombrix_san -fno-sanitize=function)
  endif()
  target_compile_options(ombrix_sanitizers INTERFACE ${_ombrix_san})
  target_link_options(ombrix_sanitizers INTERFACE ${_ombrix_san})
endif()

# One library per source directory: a static library of every .cpp below it,
# or a header-only interface library while it has none.
# Usage: ombrix_add_layer(name dir [dependencies...])
function(ombrix_add_layer name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ombrix_warnings PUBLIC ombrix_sanitizers ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ombrix_sanitizers ${ARGN})
  endif()
endfunction()
