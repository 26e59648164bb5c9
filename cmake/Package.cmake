# `cpack -G DEB` in the build folder: a Debian package of exactly what `cmake --install` installs, under /usr.
# Its dependencies come from the libraries the program links, plus the tools it runs that a minimal
# Debian may lack; optional helpers are recommendations.
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "The Quillmere developers")
set(CPACK_PACKAGE_CONTACT "The Quillmere developers <support@quillmere.app>")
set(CPACK_PACKAGE_HOMEPAGE_URL https://quillmere.app/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see what fills your disk and tidy it safely")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quillmere shows what fills your disk and helps you tidy it: a dashboard, a file"
  "browser, a disk analyzer with a treemap, a duplicate finder, smart cleanup, bulk"
  "rename and an organizer. Everything it removes goes to the Trash; renames and"
  "moves never overwrite an existing item.")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program runs /bin/mv and /usr/bin/find. Recommended: pkexec for moves only an administrator
# may make, flatpak to uninstall Flatpak apps, gio (which xdg-open uses on GNOME) to open files and links, and
# the image format plugins so previews show WebP and TIFF.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "coreutils, findutils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, libglib2.0-bin, flatpak, qt6-image-formats-plugins")
include(CPack)
