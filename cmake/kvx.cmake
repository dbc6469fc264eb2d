# Helpers shared by every folder's CMakeLists.txt.

# kvx_library(<target> [STATIC] SOURCES ... LINKS ...)
# A library of the system; shared unless STATIC. Its folder is its public
# include directory.
function(kvx_library target)
  cmake_parse_arguments(ARG "STATIC" "" "SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(ARG_STATIC)
    add_library(${target} STATIC ${ARG_SOURCES})
  else()
    add_library(${target} SHARED ${ARG_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  set_property(GLOBAL APPEND PROPERTY KVX_LIBRARIES ${target})
endfunction()

# The .cpp files of a folder (not recursive). Folders list their sources by
# pattern so that parallel work on one library does not collide.
function(kvx_sources outvar dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${outvar} ${found} PARENT_SCOPE)
endfunction()

# kvx_tests(<target> SOURCES ... LINKS ... [LABELS ...])
# One GoogleTest program per folder's test/ directory, registered with CTest.
function(kvx_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS;LABELS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main
    kvxLeakSuppressions)
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE KVX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/test/data")
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "KVX_UNDER_TEST=1")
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
