# The build number: the count of commits behind HEAD, or "dev" outside a repository. Read at configure
# time; a new commit re-runs the configuration, and only the one generated source changes.
function(quillmere_build_number out_var)
  set(number "dev")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-list --count HEAD
      OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE count_result ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-parse --absolute-git-dir
      OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE dir_result ERROR_QUIET)
    if(count_result EQUAL 0 AND count MATCHES "^[0-9]+$")
      set(number "${count}")
    endif()
    if(dir_result EQUAL 0 AND EXISTS "${git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${git_dir}/logs/HEAD")
    endif()
  endif()
  set(${out_var} "${number}" PARENT_SCOPE)
endfunction()
