# moc reads every header a class includes, to learn the macros it may expand, and AUTOMOC hands it every include
# folder of the target: each run then reads Qt's and the C++ library's headers, most of a build's moc time. Nothing
# there declares what moc looks for in our classes (it knows Qt's own macros itself), so the runs see only the
# folders of this source and build tree and write the same code. The one difference is that moc no longer copies
# the includes Qt's classes ask for their own property types (Q_MOC_INCLUDE), which a derived class never needs.
get_target_property(quillmere_real_moc Qt6::moc LOCATION)
set(QUILLMERE_MOC_WRAPPER "")
if(quillmere_real_moc)
  set(QUILLMERE_REAL_MOC ${quillmere_real_moc})
  set(QUILLMERE_MOC_WRAPPER ${CMAKE_BINARY_DIR}/moc-own-headers)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/templates/moc-own-headers.in ${QUILLMERE_MOC_WRAPPER}
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

# `target` runs its moc through the wrapper.
function(quillmere_quick_moc target)
  if(QUILLMERE_MOC_WRAPPER)
    set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${QUILLMERE_MOC_WRAPPER})
  endif()
endfunction()
