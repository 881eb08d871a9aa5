# One static library per source folder, whose headers only the libraries that link it can see.
#
#   tessaro_folder_library(<target> <folder> [extra sources...])
#
# builds <folder>/*.cpp (relative to the repository root) into <target>. Includes are written
# from the repository root ("src/ai/cli.h"), yet the root itself is on no include path: each
# library exposes a folder of its own in the build tree that holds one link named like its
# source folder (build/include/<target>/src/ai -> src/ai). A library thus sees the headers of
# exactly the libraries it links, PUBLIC dependencies passing theirs on, and an include of any
# other folder fails to compile.

include_guard(GLOBAL)

function(tessaro_expose_folder target folder)
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY "${root}/${parent}")
  if(NOT IS_SYMLINK "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

function(tessaro_folder_library target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  add_library(${target} STATIC ${sources} ${ARGN})
  tessaro_expose_folder(${target} ${folder})
endfunction()
