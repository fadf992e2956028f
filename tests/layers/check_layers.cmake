# Checks the layers of the tree: a folder includes only from the folders below it.
# Include paths are the project root, so a forbidden include would still compile;
# this test is what keeps, for example, the parameter model free of the board.
#   cmake -DROOT=<source root> -P check_layers.cmake
# Fails with every offending file and include.

# folder | the folders of this project it must not include from
set(rules
  "signal|app/ plugins/"
  "app/device|app/params/ app/board/ app/files/ app/remote/ app/windows/ plugins/"
  "app/params|app/board/ app/files/ app/remote/ app/windows/ plugins/"
  "app/files|app/board/ app/remote/ app/windows/ plugins/"
  "app/board|app/files/ app/remote/ app/windows/ plugins/"
  "app/remote|app/windows/ plugins/")

set(faults "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  string(REPLACE " " ";" forbidden "${forbidden}")
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  if(NOT sources)
    list(APPEND faults "${folder}: no sources found (is ROOT right?)")
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      foreach(prefix IN LISTS forbidden)
        if(line MATCHES "\"${prefix}")
          file(RELATIVE_PATH name "${ROOT}" "${source}")
          list(APPEND faults "${name}: ${line} (${folder} must not include ${prefix})")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Includes across the layers:\n${text}")
endif()
message(STATUS "layers: every include keeps to its layer")
