# Sourced by the start tests. A small project stands in for the repository,
# with the real start and set-up scripts and package list. Its program and
# database command are one script, program.sh, that runs the given line, so a
# test can note how and where it was started. Each configure and each build of
# it leaves a line in the build folder's "configured" and "built", and each
# build of its tests one in "built-tests"; its sources are found by a glob
# that every build checks again, as the repository's are.
# stand_in_checkout <scripts-folder> <checkout> <program line>
stand_in_checkout() {
  local scripts=$1 checkout=$2
  mkdir -p "$checkout/scripts"
  cp "$scripts/run.sh" "$scripts/setup.sh" "$scripts/packages.txt" "$scripts/packages-test.txt" \
    "$checkout/scripts/"
  cat >"$checkout/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(Started NONE)
option(WEXO_WERROR "" OFF)
file(APPEND ${CMAKE_BINARY_DIR}/configured "configured\n")
set(bin ${CMAKE_BINARY_DIR}/bin)
file(GLOB program CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/program*.sh)
add_custom_command(OUTPUT ${bin}/wexomain ${bin}/wexo-createdb
  COMMAND ${CMAKE_COMMAND} -E make_directory ${bin}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/program.sh ${bin}/wexomain
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/program.sh ${bin}/wexo-createdb
  COMMAND sh -c "echo built >>${CMAKE_BINARY_DIR}/built"
  DEPENDS ${program})
add_custom_target(wexomain ALL DEPENDS ${bin}/wexomain)
add_custom_target(wexo-createdb ALL DEPENDS ${bin}/wexo-createdb)
add_custom_command(OUTPUT ${bin}/tests
  COMMAND ${CMAKE_COMMAND} -E touch ${bin}/tests
  COMMAND sh -c "echo built >>${CMAKE_BINARY_DIR}/built-tests"
  DEPENDS ${program})
add_custom_target(tests ALL DEPENDS ${bin}/tests)
CMAKE
  printf '#!/bin/sh\n%s\n' "$3" >"$checkout/program.sh"
  chmod +x "$checkout/program.sh"
}
