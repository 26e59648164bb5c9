# Install-time part of the install rules: writes the desktop entry with the full path of the installed program,
# known only now (`--prefix`, or the package's own prefix), so a prefix outside PATH still starts from the menu.
# Expects QUILLMERE_ENTRY_TEMPLATE, QUILLMERE_ENTRY_STAGE, QUILLMERE_APP_ID, QUILLMERE_BINDIR, QUILLMERE_DATADIR
# and QUILLMERE_EXECUTABLE from the install rules.
set(program "${CMAKE_INSTALL_PREFIX}/${QUILLMERE_BINDIR}/${QUILLMERE_EXECUTABLE}")
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a line break: ${program}")
endif()

# The Exec key's rules: a path with a reserved character is double-quoted with \ " ` $ escaped inside the
# quotes; the entry's string escaping then doubles each backslash, and % is written %%.
set(exec "${program}")
if(exec MATCHES "[ \t\"'\\\\<>~|&;$*?#()`]")
  foreach(special "\\" "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" exec "${exec}")
  endforeach()
  set(exec "\"${exec}\"")
  string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
string(REPLACE "%" "%%" exec "${exec}")

file(READ "${QUILLMERE_ENTRY_TEMPLATE}" entry)
string(REPLACE "\${exec}" "${exec}" entry "${entry}")
# One staging folder per destination: installs into several prefixes may run at once.
string(MD5 stage "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${QUILLMERE_ENTRY_STAGE}/${stage}/${QUILLMERE_APP_ID}.desktop")
file(WRITE "${staged}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QUILLMERE_DATADIR}/applications" TYPE FILE FILES "${staged}")
