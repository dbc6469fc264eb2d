# Helpers shared by every folder's CMakeLists.txt.

# kvx_library(<target> [STATIC|INTERFACE] DIRS <folder>... [SOURCES ...] LINKS ...
#             [PRIVATE_LINKS ...])
# A library of the system; shared unless STATIC or INTERFACE (header-only).
# The .cpp/.c files of every folder named in DIRS (relative to the calling
# CMakeLists.txt) are its sources, and every such folder is a public include
# directory. LINKS are public (a public header needs them), PRIVATE_LINKS are
# not. Without DIRS, the calling folder itself is the one folder.
function(kvx_library target)
  cmake_parse_arguments(ARG "STATIC;INTERFACE" "" "DIRS;SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(sources ${ARG_SOURCES})
  set(includes)
  foreach(dir ${ARG_DIRS})
    get_filename_component(abs ${dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT IS_DIRECTORY ${abs})
      message(FATAL_ERROR "kvx_library(${target}): no folder ${abs}")
    endif()
    if(NOT ARG_SOURCES)
      kvx_sources(found ${abs})
      list(APPEND sources ${found})
    endif()
    list(APPEND includes ${abs})
  endforeach()
  if(ARG_INTERFACE)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${includes})
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  else()
    if(ARG_STATIC)
      add_library(${target} STATIC ${sources})
    else()
      add_library(${target} SHARED ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${includes})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KVX_LIBRARIES ${target})
endfunction()

# The .cpp files of a folder (not recursive). Folders list their sources by
# pattern so that parallel work on one library does not collide.
function(kvx_sources outvar dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${outvar} ${found} PARENT_SCOPE)
endfunction()

# kvx_tests(<target> [DIRS <folder>...] [SOURCES ...] LINKS ... [LABELS ...])
# One GoogleTest program per library, registered with CTest: the .cpp files of
# the test/ folder of every folder in DIRS, plus SOURCES. Each test source sees
# KVX_TEST_DATA_DIR, its own folder's test/data, and KVX_SHARED_TEST_DATA_DIR,
# the fixtures shared between libraries in tools/testing/data.
function(kvx_tests target)
  if(KVX_FUZZ)
    # A fuzz build builds the libraries and the fuzz targets only.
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
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main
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
