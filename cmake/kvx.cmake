# Helpers shared by every folder's CMakeLists.txt.

# (Left out of sanitizer builds: a header that compiles on its own does so
# there too.)
option(KVX_CHECK_HEADERS "Compile every header of every library on its own" ON)

# The link table (cmake/kvxLinkRules.txt): for each row <lib>,
# KVX_RULE_<lib>_FOLDER, KVX_RULE_<lib>_STATE (the owner of a stand-in with
# process-wide state, or empty) and KVX_RULE_<lib>_LINKS; KVX_RULE_LIBRARIES
# lists the rows.
set(KVX_LINK_RULES_FILE ${CMAKE_CURRENT_LIST_DIR}/kvxLinkRules.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${KVX_LINK_RULES_FILE})
file(STRINGS ${KVX_LINK_RULES_FILE} kvx_rule_lines)
set(KVX_RULE_LIBRARIES)
foreach(line IN LISTS kvx_rule_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields count)
  if(count LESS 4)
    message(FATAL_ERROR "${KVX_LINK_RULES_FILE}: a row needs library, folder, state and links: ${line}")
  endif()
  list(GET fields 0 lib)
  list(GET fields 1 folder)
  list(GET fields 2 state)
  list(SUBLIST fields 3 -1 links)
  if(lib IN_LIST KVX_RULE_LIBRARIES)
    message(FATAL_ERROR "${KVX_LINK_RULES_FILE}: two rows for ${lib}")
  endif()
  list(REMOVE_ITEM links -)
  if(folder STREQUAL "-")
    set(folder "")
  endif()
  if(state STREQUAL "-")
    set(state "")
  endif()
  list(APPEND KVX_RULE_LIBRARIES ${lib})
  set(KVX_RULE_${lib}_FOLDER "${folder}")
  set(KVX_RULE_${lib}_STATE "${state}")
  set(KVX_RULE_${lib}_LINKS "${links}")
endforeach()
foreach(lib IN LISTS KVX_RULE_LIBRARIES)
  foreach(other IN LISTS KVX_RULE_${lib}_LINKS KVX_RULE_${lib}_STATE)
    if(NOT other IN_LIST KVX_RULE_LIBRARIES)
      message(FATAL_ERROR "${KVX_LINK_RULES_FILE}: the row of ${lib} names ${other}, which has no row")
    endif()
  endforeach()
endforeach()

# Fails configuration when the table does not let `target` link `other`.
# Names outside the system (no row, not kvx...) are not governed.
function(kvx_check_link target other)
  if(other MATCHES "^\\$<" OR other MATCHES "::")
    return()
  endif()
  if(NOT other IN_LIST KVX_RULE_LIBRARIES)
    if(other MATCHES "^(kvx|KVX)")
      message(FATAL_ERROR "${target} links ${other}, which has no row in ${KVX_LINK_RULES_FILE}")
    endif()
    return()
  endif()
  set(owner "${KVX_RULE_${other}_STATE}")
  if(owner)
    if(NOT owner STREQUAL target)
      message(FATAL_ERROR "${target} links ${other}, which holds process-wide state and is linked "
        "by ${owner} only (${KVX_LINK_RULES_FILE}); link ${owner} instead")
    endif()
    return()
  endif()
  if(KVX_RULE_${other}_FOLDER MATCHES "^platform/")
    return()
  endif()
  if(NOT other IN_LIST KVX_RULE_${target}_LINKS)
    string(REPLACE ";" " " allowed "${KVX_RULE_${target}_LINKS}")
    if(allowed STREQUAL "")
      set(allowed "none of the system's libraries")
    endif()
    message(FATAL_ERROR "${target} may not link ${other}: its row in ${KVX_LINK_RULES_FILE} "
      "allows ${allowed}")
  endif()
endfunction()

# kvx_library(<target> [STATIC|INTERFACE|OBJECT] DIRS <folder>... [SOURCES ...]
#             LINKS ... [PRIVATE_LINKS ...])
# A library of the system; shared unless STATIC, INTERFACE (header-only) or
# OBJECT (a stand-in holding process-wide state, whose objects go into the
# one shared library that links it). It needs a row in the link table, which
# decides what it may link; its folders lie inside the row's folder.
# The .cpp/.c files of every folder named in DIRS (relative to the calling
# CMakeLists.txt) are its sources, and every such folder is a public include
# directory. LINKS are public (a public header needs them), PRIVATE_LINKS are
# not. Without DIRS, the calling folder itself is the one folder.
function(kvx_library target)
  cmake_parse_arguments(ARG "STATIC;INTERFACE;OBJECT" "" "DIRS;SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT target IN_LIST KVX_RULE_LIBRARIES)
    message(FATAL_ERROR "kvx_library(${target}): no row for ${target} in ${KVX_LINK_RULES_FILE}; "
      "add one with its folder and the libraries it may link")
  endif()
  if(KVX_RULE_${target}_STATE AND NOT ARG_OBJECT)
    message(FATAL_ERROR "kvx_library(${target}): it holds process-wide state, so it is an OBJECT "
      "library linked by ${KVX_RULE_${target}_STATE} only")
  endif()
  foreach(other ${ARG_LINKS} ${ARG_PRIVATE_LINKS})
    kvx_check_link(${target} ${other})
  endforeach()
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(sources ${ARG_SOURCES})
  set(includes)
  set(headers)
  set(home "${KVX_RULE_${target}_FOLDER}")
  foreach(dir ${ARG_DIRS})
    get_filename_component(abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT IS_DIRECTORY ${abs})
      message(FATAL_ERROR "kvx_library(${target}): no folder ${abs}")
    endif()
    if(home)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/${home} ${abs})
      if(rel MATCHES "^\\.\\.")
        message(FATAL_ERROR "kvx_library(${target}): ${abs} lies outside ${home}, the folder its "
          "row in ${KVX_LINK_RULES_FILE} gives")
      endif()
    endif()
    if(NOT ARG_SOURCES)
      kvx_sources(found ${abs})
      list(APPEND sources ${found})
    endif()
    file(GLOB found CONFIGURE_DEPENDS ${abs}/*.h)
    list(APPEND headers ${found})
    list(APPEND includes ${abs})
  endforeach()
  if(ARG_INTERFACE)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${includes})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  else()
    if(ARG_STATIC)
      add_library(${target} STATIC ${sources})
    elseif(ARG_OBJECT)
      add_library(${target} OBJECT ${sources})
    else()
      add_library(${target} SHARED ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${includes})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
  # A stand-in with process-wide state is reached through its owner, never
  # linked on its own (that would copy its state).
  if(ARG_OBJECT)
    set_property(GLOBAL APPEND PROPERTY KVX_STANDINS ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY KVX_LIBRARIES ${target})
  endif()
  if(KVX_CHECK_HEADERS AND NOT KVX_SANITIZE AND home)
    kvx_header_check(${target} HEADERS ${headers} LINKS ${ARG_PRIVATE_LINKS})
  endif()
endfunction()

# Every header of `target`, compiled on its own (twice in one file, which also
# tests its include guard), with the flags the library itself is built with:
# the object library <target>Headers, part of the default build. LINKS are the
# library's private links, whose headers its own headers may use.
function(kvx_header_check target)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  set(units)
  foreach(header ${ARG_HEADERS})
    get_filename_component(name ${header} NAME)
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/${target}Headers/${name}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${name}\"\n#include \"${name}\"\n" @ONLY)
    list(APPEND units ${unit})
  endforeach()
  if(NOT units)
    return()
  endif()
  add_library(${target}Headers OBJECT ${units})
  target_link_libraries(${target}Headers PRIVATE ${target} ${ARG_LINKS})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target}Headers PRIVATE
      $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target}Headers PRIVATE
      $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  endif()
endfunction()

# kvx_use(<target> <library>...): links the libraries privately into a
# program; a stand-in holding process-wide state is reached through its owner
# (its headers are added, its objects stay in the owner).
function(kvx_use target)
  foreach(lib ${ARGN})
    if(lib IN_LIST KVX_RULE_LIBRARIES AND KVX_RULE_${lib}_STATE)
      target_link_libraries(${target} PRIVATE ${KVX_RULE_${lib}_STATE})
      target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    else()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()

# The .cpp files of a folder (not recursive). Folders list their sources by
# pattern so that parallel work on one library does not collide.
function(kvx_sources outvar dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${outvar} ${found} PARENT_SCOPE)
endfunction()

# kvx_tests(<target> [DIRS <folder>...] [SOURCES ...] LINKS ... [LABELS ...])
# One GoogleTest program per library, registered with CTest: the .cpp files of
# the test/ folder of every folder in DIRS, plus SOURCES. It is built into
# tests/, apart from the system's programs in bin/ (kvx_tests_beside lays
# beside it what its code reads beside its program). Each test source sees
# KVX_TEST_DATA_DIR, its own folder's test/data, and KVX_SHARED_TEST_DATA_DIR,
# the fixtures shared between libraries in tools/testing/data.
function(kvx_tests target)
  if(KVX_FUZZ)
    # A fuzz build builds the libraries and the fuzz targets only. The test
    # program still exists as a target never built, so the settings a folder
    # adds to it after this call need no guard.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}-not-built.cpp)
    file(WRITE ${placeholder} "int main() { return 0; }\n")
    add_executable(${target} EXCLUDE_FROM_ALL ${placeholder})
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DIRS;SOURCES;LINKS;LABELS" ${ARGN})
  set(sources)
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${abs})
  endforeach()
  foreach(dir ${ARG_DIRS})
    get_filename_component(abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    kvx_sources(found ${abs}/test)
    list(APPEND sources ${found})
  endforeach()
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KVX_TESTS_DIR})
  kvx_use(${target} ${ARG_LINKS})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main
    kvxLeakSuppressions)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(src ${sources})
    get_filename_component(srcdir ${src} DIRECTORY)
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_DEFINITIONS KVX_TEST_DATA_DIR="${srcdir}/data")
  endforeach()
  target_compile_definitions(${target} PRIVATE
    KVX_SHARED_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tools/testing/data")
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "KVX_UNDER_TEST=1")
  set_property(GLOBAL APPEND PROPERTY KVX_PROGRAMS ${target})
  # The whole program once more as one process (label whole), so that state
  # one test leaves behind for the next cannot hide behind the process per
  # test. The default runs leave it out; .ci/run runs it. It takes as long as
  # all its tests together, so it gets more than one test's time limit.
  add_test(NAME ${target}.WholeProgram COMMAND ${target})
  set_tests_properties(${target}.WholeProgram PROPERTIES LABELS whole
    TIMEOUT 1800 ENVIRONMENT "KVX_UNDER_TEST=1")
endfunction()

# kvx_tests_beside(<test target> <file>...)
# For a test program whose code reads what lies beside its program as the
# system's programs do (catalogs, help pages, libraries loaded by name): each
# file of the build, in bin/ or test-bin/, gets a symbolic link in tests/, at
# its place below bin/ (bin/ja-JP/x as tests/ja-JP/x) or under its own name.
# The links are made at build time, one rule per name whichever test programs
# need it, so runs side by side share them read-only; a test that changes
# what lies beside its program lays out a scratch folder instead.
function(kvx_tests_beside target)
  if(KVX_FUZZ)
    return()
  endif()
  foreach(file ${ARGN})
    file(RELATIVE_PATH name ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${file})
    if(name MATCHES "^\\.\\.")
      get_filename_component(name ${file} NAME)
    endif()
    string(MAKE_C_IDENTIFIER "${name}" key)
    get_property(placed GLOBAL PROPERTY KVX_BESIDE_TESTS_${key})
    if(placed AND NOT placed STREQUAL file)
      message(FATAL_ERROR "kvx_tests_beside(${target}): tests/${name} is already ${placed}, "
        "not ${file}")
    endif()
    if(NOT placed)
      set_property(GLOBAL PROPERTY KVX_BESIDE_TESTS_${key} ${file})
      set(link ${KVX_TESTS_DIR}/${name})
      get_filename_component(folder ${link} DIRECTORY)
      file(RELATIVE_PATH to ${folder} ${file})
      add_custom_command(OUTPUT ${link}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E create_symlink ${to} ${link}
        DEPENDS ${file} COMMENT "Laying ${name} beside the test programs")
      add_custom_target(kvxBesideTests_${key} DEPENDS ${link})
    endif()
    add_dependencies(${target} kvxBesideTests_${key})
  endforeach()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt,
# in name order.
function(kvx_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# The test Layout.StateSymbolsOnce: the objects of every stand-in that holds
# process-wide state are defined in its owner and in no other shared library
# or program of the build. Called once every folder is read.
function(kvx_state_symbols_test)
  get_property(standins GLOBAL PROPERTY KVX_STANDINS)
  get_property(libraries GLOBAL PROPERTY KVX_LIBRARIES)
  get_property(programs GLOBAL PROPERTY KVX_PROGRAMS)
  set(lines)
  foreach(standin ${standins})
    set(owner ${KVX_RULE_${standin}_STATE})
    string(APPEND lines
      "standin ${standin} $<TARGET_FILE:${owner}> $<JOIN:$<TARGET_OBJECTS:${standin}>, >\n")
  endforeach()
  foreach(binary ${libraries} ${programs})
    get_target_property(type ${binary} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "EXECUTABLE")
      string(APPEND lines "binary $<TARGET_FILE:${binary}>\n")
    endif()
  endforeach()
  set(list ${CMAKE_BINARY_DIR}/kvxStateSymbols.txt)
  file(GENERATE OUTPUT ${list} CONTENT "${lines}")
  get_property(check GLOBAL PROPERTY KVX_STATE_SYMBOLS_CHECK)
  add_test(NAME Layout.StateSymbolsOnce COMMAND ${check} ${list})
  set_tests_properties(Layout.StateSymbolsOnce PROPERTIES LABELS unit)
endfunction()

# Once every folder is read: the links made outside kvx_library (a later
# target_link_libraries) obey the table too, and no program or library but its
# owner links a stand-in that holds process-wide state (kvx_use reaches it
# through the owner).
function(kvx_check_every_link)
  get_property(standins GLOBAL PROPERTY KVX_STANDINS)
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "OBJECT_LIBRARY" AND NOT target IN_LIST standins)
        continue() # no link step (the header checks)
      endif()
      set(links)
      foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(found ${target} ${property})
        if(found)
          list(APPEND links ${found})
        endif()
      endforeach()
      foreach(link ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(target IN_LIST KVX_RULE_LIBRARIES)
          kvx_check_link(${target} ${link})
        elseif(link IN_LIST standins)
          message(FATAL_ERROR "${target} links ${link}, which holds process-wide state and is "
            "linked by ${KVX_RULE_${link}_STATE} only; use kvx_use(${target} ${link})")
        endif()
      endforeach()
    endforeach()
  endwhile()
endfunction()
cmake_language(DEFER CALL kvx_check_every_link)
