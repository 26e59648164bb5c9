# moc reads every header a class includes, to learn the macros it may expand, and AUTOMOC hands it the
# compiler's own include folders too, so each run also reads the C++ library. Nothing there declares
# what moc looks for: without those folders a run takes about half the time and writes the same code.
# The folders Qt's own headers live in are kept.
get_target_property(quillmere_real_moc Qt6::moc LOCATION)
set(QUILLMERE_MOC_WRAPPER "")
if(quillmere_real_moc AND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  get_target_property(quillmere_qt_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(dropped ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
  if(quillmere_qt_includes)
    list(REMOVE_ITEM dropped ${quillmere_qt_includes})
  endif()
  if(dropped)
    list(TRANSFORM dropped PREPEND "'-I")
    list(TRANSFORM dropped APPEND "'")
    list(JOIN dropped "|" QUILLMERE_MOC_DROPPED_INCLUDES)
    set(QUILLMERE_REAL_MOC ${quillmere_real_moc})
    set(QUILLMERE_MOC_WRAPPER ${CMAKE_BINARY_DIR}/moc-without-compiler-headers)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/templates/moc-without-compiler-headers.in ${QUILLMERE_MOC_WRAPPER}
      @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endif()

# `target` runs its moc through the wrapper.
function(quillmere_quick_moc target)
  if(QUILLMERE_MOC_WRAPPER)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${QUILLMERE_MOC_WRAPPER})
  endif()
endfunction()
