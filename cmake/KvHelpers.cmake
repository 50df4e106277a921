# Small helpers shared by the CMake files of the engine, the game, the tests and the benchmarks.

# kv_add_subdirs(): adds every direct subfolder of the current source folder that has a CMakeLists.txt,
# in name order, so that a new module needs no edit of its parent.
# kv_targets_under(<source folder> <out var>): every target defined in that folder or below it.
function(kv_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kv_targets_under(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kv_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kv_library(NAME <name> [DIRS <folders relative to here>] [DEPS <targets>] [PRIVATE_DEPS <targets>])
# A static library of every .cpp under the given folders (default: the current folder, recursively).
function(kv_library)
  cmake_parse_arguments(A "" "NAME" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS .)
  endif()
  set(srcs)
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    # A module with headers only (so far): a static library of one empty unit keeps it linkable.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// no sources yet\n")
    endif()
    set(srcs ${stub})
  endif()
  add_library(${A_NAME} STATIC ${srcs})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# kv_test(NAME <name> [DIRS <folders>] [SOURCES <files>] DEPS <targets> [TIMEOUT <s>] [RESOURCE_LOCK <name>])
# One GoogleTest executable of every .cpp under the given folders, registered with ctest. Each test
# may run for TIMEOUT seconds (300 unless given); tests naming one RESOURCE_LOCK never run at once,
# and they are started first (a high COST), so their chain overlaps the rest of a parallel run;
# each holds four of the run's job slots (a software-drawn game window draws on several cores).
function(kv_test)
  cmake_parse_arguments(A "" "NAME;TIMEOUT;RESOURCE_LOCK" "DIRS;SOURCES;DEPS" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(extra)
  if(A_RESOURCE_LOCK)
    set(extra RESOURCE_LOCK ${A_RESOURCE_LOCK} COST 100000 PROCESSORS 4)
  endif()
  set(srcs ${A_SOURCES})
  if(NOT A_DIRS AND NOT A_SOURCES)
    set(A_DIRS .)
  endif()
  foreach(d IN LISTS A_DIRS)
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    message(STATUS "test ${A_NAME}: no sources yet, skipped")
    return()
  endif()
  # Every test starts from freshly reset services (tests/support/reset_between_tests.cpp); in a
  # sanitizer build it sets the runtime's defaults (tests/support/sanitizer_defaults.cpp).
  add_executable(${A_NAME} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/reset_between_tests.cpp
                 ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} kv_engine_core GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${A_NAME} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${A_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "KV_ASSETS_DIR=${PROJECT_SOURCE_DIR}/assets" ${extra})
endfunction()

# kv_bench(NAME <name> SOURCES <files> DEPS <targets>)
function(kv_bench)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${A_NAME} PRIVATE KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()
