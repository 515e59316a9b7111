# Each subsystem folder is one static library built from every .cpp under it.
# New files are picked up without editing any CMakeLists.
function(tqvm_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(tqvm_${name} STATIC ${srcs})
  target_include_directories(tqvm_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(tqvm_${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test program per test folder, each test registered with CTest.
function(tqvm_test_folder name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/test_env.cpp)
  target_compile_definitions(test_${name} PRIVATE
    TQVM_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
    TQVM_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests"
    TQVM_TEST_PROGRAM="$<TARGET_FILE:tqvm>"
    TQVM_TEST_GAME_DIR="${CMAKE_BINARY_DIR}/game")
  # A test that ends its process through the game's exit (a fatal report does) has not
  # run to its end: it fails, whatever the exit code.
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TQVM_MARK_PROCESS_EXIT=1"
               FAIL_REGULAR_EXPRESSION "tqvm: process exit")
  add_dependencies(test_${name} tqvm)
endfunction()
