# Runs `frostaloo sim` on a checked-in script and compares the dump with the checked-in one, byte
# for byte: any change in what the game does within the run shows up here, even where no test
# looks. Registered per dump by fl_add_sim_golden() in CMakeLists.txt:
#
#   cmake -DFROSTALOO=<binary> -DSCRIPT=<script.json> -DSECONDS=<s> -DGOLDEN=<dump.json>
#         -DOUT=<fresh dump> [-DREFRESH=ON] -P sim_golden.cmake
#
# With REFRESH=ON the fresh dump replaces the checked-in one (`make golden`); the commit that
# does so says which behaviour changed.
foreach(var FROSTALOO SCRIPT SECONDS GOLDEN OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "sim_golden.cmake: ${var} is not set")
  endif()
endforeach()

# A fresh data folder per run, named relative to the run's folder: the game logs its path
# ("Data Loaded.<folder>/data.json"), and a temporary or absolute one would differ from run to
# run and from build folder to build folder.
get_filename_component(out_dir "${OUT}" DIRECTORY)
get_filename_component(name "${OUT}" NAME_WE)
file(MAKE_DIRECTORY "${out_dir}")
file(REMOVE "${OUT}")
file(REMOVE_RECURSE "${out_dir}/${name}.data")
execute_process(
  COMMAND "${FROSTALOO}" sim --script "${SCRIPT}" --seconds "${SECONDS}" --data-dir "${name}.data" --dump "${OUT}"
  WORKING_DIRECTORY "${out_dir}"
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${OUT}")
  message(FATAL_ERROR "frostaloo sim --script ${SCRIPT} --seconds ${SECONDS} failed (exit ${rc}):\n${err}")
endif()

if(REFRESH)
  file(COPY_FILE "${OUT}" "${GOLDEN}")
  message(STATUS "refreshed ${GOLDEN}")
  return()
endif()

if(NOT EXISTS "${GOLDEN}")
  message(FATAL_ERROR "${GOLDEN} is missing; write it with `make golden`")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${OUT}" RESULT_VARIABLE differs)
if(differs)
  message("The sim dump of ${SCRIPT} (--seconds ${SECONDS}) differs from ${GOLDEN}:")
  find_program(DIFF diff)
  find_program(HEAD head)
  if(DIFF AND HEAD)
    # Straight to the test's output: message() would re-wrap the lines.
    execute_process(COMMAND "${DIFF}" -u "${GOLDEN}" "${OUT}" COMMAND "${HEAD}" -n 120)
  endif()
  message(FATAL_ERROR
    "The dump differs (the whole fresh one is ${OUT}). If the change of behaviour is intended, "
    "refresh it with `make golden` and say in the commit which behaviour changed.")
endif()
message(STATUS "${OUT} matches ${GOLDEN}")
