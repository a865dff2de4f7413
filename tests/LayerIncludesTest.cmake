# The layers hold because each library's include root shows only its own and the lower layers'
# folders; a relative include ("../network/X.h") would reach around that, since the compiler
# looks beside the including file first. No product file may include by a relative path upward.
# Run with -DSOURCE_DIR=<top of the tree>.
set(layers platform model comm pages status workflow app network monitor sim cli)
set(found "")
foreach(layer ${layers})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp")
  foreach(source ${sources})
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.")
    foreach(line ${lines})
      file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
      string(STRIP "${line}" line)
      list(APPEND found "${name}: ${line}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "includes that reach around the layers:\n  ${text}")
endif()
message(STATUS "no relative includes upward in ${layers}")
