# The screenshot tool takes a shot in a fixture home with a temporary folder of its own, and leaves nothing in that
# temporary folder: the program ends through its own exit, past every destructor, and the tool's settings folder must
# go all the same. Run with -DTOOL= -DWORK=.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/tmp" "${WORK}/runtime")
file(CHMOD "${WORK}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME --unset=XDG_CACHE_HOME
    --unset=XDG_STATE_HOME "HOME=${WORK}/home" "TMPDIR=${WORK}/tmp" "XDG_RUNTIME_DIR=${WORK}/runtime"
    QT_QPA_PLATFORM=offscreen "${TOOL}" settings "${WORK}/shot.png" --size 1100x700
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK}/shot.png")
  message(FATAL_ERROR "the screenshot tool failed (${result}):\n${output}")
endif()
file(GLOB left RELATIVE "${WORK}/tmp" "${WORK}/tmp/*")
if(left)
  message(FATAL_ERROR "the screenshot tool left in its temporary folder: ${left}")
endif()
