# Third-party notices and the SBOM, from what each program's link took
# (tools/notices.py): morvane_notices(TARGET) has the target's link write a
# map and traces it to Debian's packages after each link; THIRD-PARTY.md
# (every program noted) and morvane.spdx.json (the program's) are made from
# that by the target "notices", part of every build.
set(MORVANE_NOTICES_DIR ${PROJECT_BINARY_DIR}/notices)
# The cross builds' libraries name their files' packages in components.tsv
# at their prefix (the Windows one) or above its usr/ (a static sysroot).
set(morvane_notices_prefix "")
if(CMAKE_PREFIX_PATH)
  list(GET CMAKE_PREFIX_PATH 0 morvane_first_prefix)
  foreach(candidate ${morvane_first_prefix} ${morvane_first_prefix}/..)
    if(NOT morvane_notices_prefix AND EXISTS ${candidate}/components.tsv)
      get_filename_component(morvane_notices_prefix ${candidate} ABSOLUTE)
    endif()
  endforeach()
endif()
# Dated by the commit, so that two builds of it say the same.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(MORVANE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct OUTPUT_VARIABLE MORVANE_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT MORVANE_SOURCE_DATE_EPOCH)
    set(MORVANE_SOURCE_DATE_EPOCH 0)
  endif()
endif()
set(morvane_notices_tool ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/notices.py)
set_property(GLOBAL PROPERTY MORVANE_NOTICES_COMPONENTS "")
set_property(GLOBAL PROPERTY MORVANE_NOTICES_TARGETS "")

function(morvane_notices target)
  set(map ${MORVANE_NOTICES_DIR}/${target}.map)
  set(components ${MORVANE_NOTICES_DIR}/${target}.components.json)
  target_link_options(${target} PRIVATE "LINKER:-Map=${map}")
  set(prefix_option "")
  if(morvane_notices_prefix)
    set(prefix_option --prefix ${morvane_notices_prefix})
  endif()
  add_custom_command(OUTPUT ${components}
                     COMMAND ${morvane_notices_tool} components --map ${map} --build ${PROJECT_BINARY_DIR}
                             --link-folder ${CMAKE_CURRENT_BINARY_DIR} --source ${PROJECT_SOURCE_DIR} ${prefix_option} --out ${components}
                     DEPENDS ${target} ${PROJECT_SOURCE_DIR}/tools/notices.py VERBATIM)
  # A target of its own: the rule lives in the program's folder, which the
  # files made from it need not share.
  add_custom_target(${target}-components DEPENDS ${components})
  set_property(GLOBAL APPEND PROPERTY MORVANE_NOTICES_COMPONENTS ${components})
  set_property(GLOBAL APPEND PROPERTY MORVANE_NOTICES_TARGETS ${target}-components)
endfunction()

# After every morvane_notices(): the files made from all of them.
function(morvane_notices_files title)
  file(MAKE_DIRECTORY ${MORVANE_NOTICES_DIR})
  get_property(components GLOBAL PROPERTY MORVANE_NOTICES_COMPONENTS)
  set(page ${MORVANE_NOTICES_DIR}/THIRD-PARTY.md)
  set(sbom ${MORVANE_NOTICES_DIR}/morvane.spdx.json)
  add_custom_command(OUTPUT ${page} ${sbom}
                     COMMAND ${morvane_notices_tool} markdown --title ${title} --version ${PROJECT_VERSION}
                             --homepage ${PROJECT_HOMEPAGE_URL} --source ${PROJECT_SOURCE_DIR} --out ${page}
                             ${components}
                     COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${MORVANE_SOURCE_DATE_EPOCH}
                             ${morvane_notices_tool} spdx --name ${title} --version ${PROJECT_VERSION}
                             --homepage ${PROJECT_HOMEPAGE_URL} --source ${PROJECT_SOURCE_DIR} --out ${sbom}
                             ${MORVANE_NOTICES_DIR}/morvane.components.json
                     DEPENDS ${components} ${PROJECT_SOURCE_DIR}/tools/notices.py ${PROJECT_SOURCE_DIR}/LICENSE
                     VERBATIM)
  add_custom_target(notices ALL DEPENDS ${page} ${sbom})
  get_property(component_targets GLOBAL PROPERTY MORVANE_NOTICES_TARGETS)
  add_dependencies(notices ${component_targets})
endfunction()
