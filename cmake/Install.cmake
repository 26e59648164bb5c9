# What `cmake --install` puts where a Linux desktop looks: the program, its desktop entry, its icon and its
# AppStream metadata, all named after one reverse-domain id. The Debian package is made from the same rules.
include(GNUInstallDirs)

# The running program sets the same id as its desktop file name (QuillmereApp::DesktopFileName).
set(QUILLMERE_APP_ID app.quillmere.Quillmere)
set(QUILLMERE_EXECUTABLE quillmere)
set(QUILLMERE_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence expression of the program, for its metadata")

set(QUILLMERE_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/app.desktop.in
  ${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.desktop.in @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/app.metainfo.xml.in
  ${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.metainfo.xml @ONLY)

set(icon_files ${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.svg ${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.png)
set(icon_command quillmere-icon)
if(QUILLMERE_SANITIZE_THREAD)
  # Qt scales the image on threads of its own; it is not built with the sanitizer, which reports their hand-offs as
  # races. A build step is no test: they do not stop the build.
  set(icon_command ${CMAKE_COMMAND} -E env TSAN_OPTIONS=exitcode=0 $<TARGET_FILE:quillmere-icon>)
endif()
add_custom_command(OUTPUT ${icon_files}
  COMMAND ${icon_command} ${QUILLMERE_DESKTOP_DIR} ${QUILLMERE_APP_ID}
  DEPENDS quillmere-icon
  COMMENT "Drawing the desktop icon")
add_custom_target(quillmere_desktop_icon ALL DEPENDS ${icon_files})

install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(CODE "
  set(QUILLMERE_ENTRY_TEMPLATE \"${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.desktop.in\")
  set(QUILLMERE_ENTRY_STAGE \"${QUILLMERE_DESKTOP_DIR}/stage\")
  set(QUILLMERE_APP_ID \"${QUILLMERE_APP_ID}\")
  set(QUILLMERE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(QUILLMERE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(QUILLMERE_EXECUTABLE \"${QUILLMERE_EXECUTABLE}\")
")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
install(FILES ${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${QUILLMERE_DESKTOP_DIR}/${QUILLMERE_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
