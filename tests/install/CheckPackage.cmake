# Builds the Debian package into a scratch folder and checks it holds exactly what `cmake --install` put in
# PREFIX, under /usr, with an entry that starts /usr/bin/EXECUTABLE and the dependencies named by hand.
# The shared-library dependencies are left out here: dpkg-shlibdeps alone takes many seconds.
# Run with -DBUILD_DIR= -DPREFIX= -DWORK= -DAPP_ID= -DEXECUTABLE=.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/CPackConfig.cmake" "include(\"${BUILD_DIR}/CPackConfig.cmake\")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PACKAGE_DIRECTORY \"${WORK}\")
")
execute_process(COMMAND cpack --config "${WORK}/CPackConfig.cmake" -G DEB WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB package "${WORK}/*.deb")
list(LENGTH package count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made no package:\n${output}")
endif()

execute_process(COMMAND dpkg-deb --contents "${package}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
string(REGEX MATCHALL "\\./usr/[^\n]*[^/\n]\n" packaged "${listing}")
list(TRANSFORM packaged REPLACE "^\\./usr/(.*)\n$" "\\1")
list(SORT packaged)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
if(NOT result EQUAL 0 OR installed STREQUAL "" OR NOT packaged STREQUAL installed)
  message(FATAL_ERROR "the package holds\n  ${packaged}\nbut cmake --install installs\n  ${installed}")
endif()

foreach(field Depends Recommends)
  execute_process(COMMAND dpkg-deb --field "${package}" ${field} OUTPUT_VARIABLE ${field}
    OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()
foreach(needed coreutils findutils)
  if(NOT Depends MATCHES "(^|, )${needed}(,|$)")
    message(FATAL_ERROR "Depends lacks ${needed}: ${Depends}")
  endif()
endforeach()
foreach(wanted pkexec libglib2\\.0-bin flatpak)
  if(NOT Recommends MATCHES "(^|, )${wanted}(,|$)" OR Depends MATCHES "${wanted}")
    message(FATAL_ERROR "${wanted} must be recommended, not required: Depends ${Depends}; Recommends ${Recommends}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb --extract "${package}" "${WORK}/root" RESULT_VARIABLE result)
file(STRINGS "${WORK}/root/usr/share/applications/${APP_ID}.desktop" exec REGEX "^Exec=")
if(NOT result EQUAL 0 OR NOT exec STREQUAL "Exec=/usr/bin/${EXECUTABLE}")
  message(FATAL_ERROR "the packaged desktop entry does not start /usr/bin/${EXECUTABLE}: ${exec}")
endif()
