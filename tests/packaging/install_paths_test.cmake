# Installs the build under a prefix of the test's own (as
# `cmake --install --prefix DIR` does) and checks that the systemd unit and
# the cron line name the program where it was installed, and that the manual
# page is there.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P install_paths_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(examples "${PREFIX}/share/doc/morvane/examples")
file(READ "${examples}/morvane.service" unit)
file(READ "${examples}/morvane.cron" cron)
string(FIND "${unit}" "\nExecStart=@${PREFIX}/bin/morvane morvane\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the unit does not start ${PREFIX}/bin/morvane:\n${unit}")
endif()
string(FIND "${cron}" "PATH=\"${PREFIX}/bin:$PATH\" MORVANE_EXIT_WAIT=0 morvane;" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the cron line does not find ${PREFIX}/bin/morvane:\n${cron}")
endif()
if(NOT EXISTS "${PREFIX}/bin/morvane")
  message(FATAL_ERROR "no program at ${PREFIX}/bin/morvane")
endif()
# The manual page, made from the usage text.
if(NOT EXISTS "${PREFIX}/share/man/man1/morvane.1.gz")
  message(FATAL_ERROR "no manual page in ${PREFIX}/share/man/man1")
endif()
file(REMOVE_RECURSE "${PREFIX}")
