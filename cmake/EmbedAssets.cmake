# Embedding the built page (dist/) into the program.
#
#   include(${CMAKE_SOURCE_DIR}/cmake/EmbedAssets.cmake)
#   tessaro_embed_page(<target> <dist-dir>)
#
# Including this file defines, once:
#   tessaro_page_runtime   static library: lookup, Brotli decompression and serving of a
#                          shell::PageAssets (shell/assets/asset_lookup.h, brotli.h, served_asset.h)
#   tessaro_page_embedder  static library: the generator's pieces (reading dist/, the table source)
#   tessaro_embed_page     the host tool embed_page, run at build time
# tessaro_embed_page() then adds <target>, a static library with the generated table
# (shell::embedded_page_assets()) that links tessaro_page_runtime publicly.
#
# Needs the pkg-config targets PkgConfig::BROTLI (libbrotlienc, libbrotlidec) and
# PkgConfig::SODIUM, the shell's core (tessaro_shell_core) and cmake/FolderLibraries.cmake.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/FolderLibraries.cmake)

cmake_path(SET _tessaro_embed_root NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/..")
set(_tessaro_assets_dir "${_tessaro_embed_root}/shell/assets")

add_library(tessaro_page_runtime STATIC
  "${_tessaro_assets_dir}/asset_lookup.cpp"
  "${_tessaro_assets_dir}/brotli.cpp"
  "${_tessaro_assets_dir}/served_asset.cpp")
tessaro_expose_folder(tessaro_page_runtime shell/assets)
target_link_libraries(tessaro_page_runtime PUBLIC tessaro_shell_core PRIVATE PkgConfig::BROTLI)
target_compile_features(tessaro_page_runtime PUBLIC cxx_std_23)

add_library(tessaro_page_embedder STATIC
  "${_tessaro_assets_dir}/inline_scripts.cpp"
  "${_tessaro_assets_dir}/media_type.cpp"
  "${_tessaro_assets_dir}/page_reader.cpp"
  "${_tessaro_assets_dir}/table_source.cpp")
tessaro_expose_folder(tessaro_page_embedder shell/assets)
target_link_libraries(tessaro_page_embedder PUBLIC tessaro_shell_core PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM)
target_compile_features(tessaro_page_embedder PUBLIC cxx_std_23)

add_executable(tessaro_embed_page "${_tessaro_assets_dir}/embed_page.cpp")
set_target_properties(tessaro_embed_page PROPERTIES OUTPUT_NAME embed_page)
target_link_libraries(tessaro_embed_page PRIVATE tessaro_page_embedder)

function(tessaro_embed_page TARGET_NAME DIST_DIR)
  cmake_path(ABSOLUTE_PATH DIST_DIR NORMALIZE)
  if(NOT EXISTS "${DIST_DIR}/index.html")
    message(FATAL_ERROR "dist/ is missing: build the page first (npm --prefix web run build)")
  endif()

  # CONFIGURE_DEPENDS re-globs on every build, so new or removed files (the page build renames
  # its outputs by content) reconfigure; DEPENDS below catches changed contents.
  file(GLOB_RECURSE _page_files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${DIST_DIR}/*")

  set(_table "${CMAKE_CURRENT_BINARY_DIR}/${TARGET_NAME}_table.cpp")
  add_custom_command(
    OUTPUT "${_table}"
    COMMAND tessaro_embed_page "${DIST_DIR}" "${_table}"
    DEPENDS tessaro_embed_page ${_page_files}
    COMMENT "Embedding the built page ${DIST_DIR}"
    VERBATIM)

  add_library(${TARGET_NAME} STATIC "${_table}")
  target_link_libraries(${TARGET_NAME} PUBLIC tessaro_page_runtime)
endfunction()
