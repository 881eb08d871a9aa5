# Installing the program with its desktop integration: the executable, a desktop entry that
# starts it (it takes no file arguments, so it claims no media type), AppStream metainfo and the
# icon in the hicolor sizes. The identity comes from config/app.json.
#
#   tessaro_install_desktop(<executable target>)

include(GNUInstallDirs)

function(tessaro_install_desktop TARGET_NAME)
  file(READ "${CMAKE_SOURCE_DIR}/config/app.json" app_json)
  string(JSON TESSARO_IDENTIFIER GET "${app_json}" identifier)
  string(JSON TESSARO_PRODUCT_NAME GET "${app_json}" productName)
  string(JSON TESSARO_DESCRIPTION GET "${app_json}" description)
  string(JSON TESSARO_AUTHORS GET "${app_json}" authors)
  get_target_property(TESSARO_EXECUTABLE ${TARGET_NAME} OUTPUT_NAME)
  if(NOT TESSARO_EXECUTABLE)
    set(TESSARO_EXECUTABLE ${TARGET_NAME})
  endif()

  set(desktop_dir "${CMAKE_BINARY_DIR}/desktop")
  set(entry "${desktop_dir}/${TESSARO_IDENTIFIER}.desktop")
  set(metainfo "${desktop_dir}/${TESSARO_IDENTIFIER}.metainfo.xml")
  configure_file("${CMAKE_SOURCE_DIR}/config/desktop/app.desktop.in" "${entry}" @ONLY)
  configure_file("${CMAKE_SOURCE_DIR}/config/desktop/app.metainfo.xml.in" "${metainfo}" @ONLY)

  install(TARGETS ${TARGET_NAME} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${entry}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES "${CMAKE_SOURCE_DIR}/config/icons/hicolor/${size}x${size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
            RENAME "${TESSARO_IDENTIFIER}.png")
  endforeach()
endfunction()
