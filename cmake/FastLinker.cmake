# Links with lld where the compiler can use it: GNU ld spends most of a link copying the debug
# information of the static core library into each program and test. Empty keeps the default linker.
set(QUILLMERE_LINKER "lld" CACHE STRING "Linker for -fuse-ld (lld, mold, gold; empty for the default)")
if(QUILLMERE_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${QUILLMERE_LINKER}" QUILLMERE_LINKER_WORKS_${QUILLMERE_LINKER})
  if(QUILLMERE_LINKER_WORKS_${QUILLMERE_LINKER})
    add_link_options(-fuse-ld=${QUILLMERE_LINKER})
  else()
    message(STATUS "Linker ${QUILLMERE_LINKER} not usable; linking with the default")
  endif()
endif()
