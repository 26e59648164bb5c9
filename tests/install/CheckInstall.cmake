# Installs the build into a scratch prefix and checks that each file lands where a Linux desktop looks for it
# (XDG data folders: applications, icons/hicolor, metainfo), that the entry starts the installed program, and
# that nothing else is installed: tests, benchmarks and developer tools stay in the build.
# Run with -DBUILD_DIR= -DPREFIX= -DAPP_ID= -DEXECUTABLE= -DVERSION=.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(expected
  bin/${EXECUTABLE}
  share/applications/${APP_ID}.desktop
  share/icons/hicolor/256x256/apps/${APP_ID}.png
  share/icons/hicolor/scalable/apps/${APP_ID}.svg
  share/metainfo/${APP_ID}.metainfo.xml)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed "${installed}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

file(STRINGS "${PREFIX}/share/applications/${APP_ID}.desktop" exec REGEX "^Exec=")
# PREFIX holds a space, so the entry must quote the path.
if(NOT exec STREQUAL "Exec=\"${PREFIX}/bin/${EXECUTABLE}\"")
  message(FATAL_ERROR "the desktop entry does not start the installed program: ${exec}")
endif()
if(NOT IS_DIRECTORY "${PREFIX}/bin" OR NOT EXISTS "${PREFIX}/bin/${EXECUTABLE}")
  message(FATAL_ERROR "no program at ${PREFIX}/bin/${EXECUTABLE}")
endif()

# PNG header: width and height are the two big-endian words after the 16-byte signature and chunk header.
file(READ "${PREFIX}/share/icons/hicolor/256x256/apps/${APP_ID}.png" header HEX LIMIT 24)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d49484452" OR NOT header MATCHES "0000010000000100$")
  message(FATAL_ERROR "the 256x256 icon is not a 256 x 256 PNG: ${header}")
endif()
file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/${APP_ID}.svg" svg LIMIT 64)
if(NOT svg MATCHES "^<svg ")
  message(FATAL_ERROR "the scalable icon is not an SVG")
endif()

file(READ "${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<id>${APP_ID}</id>" OR NOT metainfo MATCHES "<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the metadata does not carry the id ${APP_ID} and version ${VERSION}")
endif()
