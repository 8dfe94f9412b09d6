set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_SCAN_FOR_MODULES OFF)

# The build tree is laid out like an installation, so the library finds its services and
# resources the same way in both.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/share)
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/resources ${PROJECT_BINARY_DIR}/share/lumavex SYMBOLIC)

find_program(LUMAVEX_CCACHE ccache)
if(LUMAVEX_CCACHE)
  # Relative paths let checkouts share one cache; the sloppiness lets it serve precompiled headers.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_INODECACHE=1 CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${LUMAVEX_CCACHE})
endif()

add_compile_options(-fPIC -fno-semantic-interposition -fvisibility-inlines-hidden
  -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 raises these on correct uses of std::string, std::optional and std::vector, and warns
  # that the thread sanitizer ignores the standard library's own fences.
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-stringop-overread
    -Wno-array-bounds -Wno-free-nonheap-object -Wno-tsan)
else()
  # Clang raises this inside libstdc++ 12's own stable sorts and merges.
  add_compile_options(-Wno-deprecated-declarations)
endif()

if(LUMAVEX_SANITIZE)
  add_compile_options(-fsanitize=${LUMAVEX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${LUMAVEX_SANITIZE})
endif()

include_directories(${PROJECT_SOURCE_DIR})
