# Writes the configuration files into one C++ source as raw string literals.
#
#   cmake -DSOURCE_DIR=<config data dir> -DDEPLOYMENT=<file> -DCAPABILITIES=<a|b|...>
#         -DIMAGES=<a|b|...> -DTEMPLATE=<embedded_data.cpp.in> -DOUTPUT=<file> -P embed_data.cmake
#
# Images (binary) become string literals of \x escapes, one per byte.
#
# configure_file leaves the output untouched when nothing changed, so editing a file back and
# forth does not rebuild the library.

set(delimiter "tessaro_embed")

function(raw_literal out_var path)
  file(READ "${path}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} contains the raw string delimiter )${delimiter}\"")
  endif()
  set(${out_var} "R\"${delimiter}(${text})${delimiter}\"" PARENT_SCOPE)
endfunction()

raw_literal(APP_JSON "${SOURCE_DIR}/app.json")
raw_literal(PERMISSIONS_JSON "${SOURCE_DIR}/permissions.json")
raw_literal(DEPLOYMENT_JSON "${DEPLOYMENT}")

string(REPLACE "|" ";" capability_list "${CAPABILITIES}")
set(CAPABILITY_ENTRIES "")
set(CAPABILITY_COUNT 0)
foreach(name IN LISTS capability_list)
  raw_literal(literal "${SOURCE_DIR}/${name}")
  string(APPEND CAPABILITY_ENTRIES "    {\"${name}\", ${literal}},\n")
  math(EXPR CAPABILITY_COUNT "${CAPABILITY_COUNT} + 1")
endforeach()

string(REPLACE "|" ";" image_list "${IMAGES}")
set(IMAGE_ENTRIES "")
set(IMAGE_COUNT 0)
foreach(name IN LISTS image_list)
  file(READ "${SOURCE_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(APPEND IMAGE_ENTRIES "    {\"${name}\", std::string_view(\"${escaped}\", ${bytes})},\n")
  math(EXPR IMAGE_COUNT "${IMAGE_COUNT} + 1")
endforeach()

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
