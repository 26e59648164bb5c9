# AUTOMOC does not notice a file added to a globbed source list, so a new file that includes its
# own .moc fails to build until the next clean build. When the list changes, drop the target's
# autogen timestamp so moc runs again.
function(quillmere_rerun_moc_on_new_sources target sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
