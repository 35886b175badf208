cmake_minimum_required(VERSION 3.25)
# Fails unless a configure whose build folder is the source folder stops with the project's
# message before project() runs. Only the top CMakeLists.txt takes part, so it is copied alone
# into a fresh folder of this run and configured there in place.
# Run: cmake -DROOT=<source dir> -P scripts/check_in_source_refused.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not set")
endif()
execute_process(COMMAND mktemp -d -t skyrace-in-source-XXXXXX
  OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${dir}")
  message(FATAL_ERROR "mktemp -d failed")
endif()
file(COPY ${ROOT}/CMakeLists.txt DESTINATION ${dir})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB left RELATIVE ${dir} ${dir}/*)
file(REMOVE_RECURSE ${dir})
if(rc EQUAL 0)
  message(FATAL_ERROR "a configure in the source folder was accepted:\n${out}${err}")
endif()
string(REGEX REPLACE "[ \n]+" " " err "${err}")
if(NOT err MATCHES "does not build inside its source folder")
  message(FATAL_ERROR "a configure in the source folder failed without the message:\n${err}")
endif()
list(SORT left)
if(NOT left STREQUAL "CMakeCache.txt;CMakeFiles;CMakeLists.txt")
  message(FATAL_ERROR "the refused configure left more than CMake's cache: ${left}")
endif()
message(STATUS "in-source configure refused")
