# Test programs: one per subsystem. Portable tests live in tests/<subsystem>/,
# Windows-only tests in tests/<subsystem>/win/ and run under Wine. Each program
# is one CTest entry: a Wine start per test case would cost seconds each.
# qx_test_code(TARGET...): the tests' own code. On Windows it is compiled
# without optimisation: the code under test (qxcore, qxwin) stays the optimised
# build that ships, while optimising the test bodies was a large share of the
# Windows build's time. (The native build is unoptimised throughout.)
function(qx_test_code)
  if(WIN32)
    foreach(t IN LISTS ARGN)
      target_compile_options(${t} PRIVATE -O0)
    endforeach()
  endif()
endfunction()

if(WIN32)
  # Every Windows build checks that its programs need no MinGW runtime DLL.
  find_program(QX_OBJDUMP ${QX_TRIPLE}-objdump REQUIRED)
  if(QX_BITS EQUAL 64)
    set(_programs quorelix64 quorelix64-unscaled)
  else()
    set(_programs quorelix quorelix-unscaled)
  endif()
  set(_paths)
  foreach(p IN LISTS _programs)
    list(APPEND _paths $<TARGET_FILE:${p}>)
  endforeach()
  add_test(NAME no_runtime_dlls COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${QX_OBJDUMP}
           "-DPROGRAMS=${_paths}" "-DDELAYED=${QX_DELAYED_DLLS}" -P ${CMAKE_SOURCE_DIR}/cmake/CheckImports.cmake)
  # These machines cannot run 32-bit programs: the 32-bit build stops here.
  if(QX_BITS EQUAL 32)
    return()
  endif()
  # Each Windows test program runs in a Wine slot of its own when the test
  # command hands CTest its slots (scripts/test.sh); see scripts/wine-test.sh.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(QX_GTEST gtest gmock)
  set(QX_GTEST_MAIN gtest_main)
  set(QX_TEST_LIBS qxwin)
  qx_test_code(gtest gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  set(QX_GTEST GTest::gtest GTest::gmock)
  set(QX_GTEST_MAIN GTest::gtest_main)
  set(QX_TEST_LIBS qxcore)
endif()

# Rough seconds each Windows test entry takes on a quiet machine: CTest starts
# the longest first (COST) so that the Wine slots finish close together. Once
# a build folder has run its tests, CTest's own measured times take over.
set(_win_cost_settings 140)
set(_win_cost_engine 115)
set(_win_cost_launcher 75)
set(_win_cost_support 60)
set(_win_cost_ui 35)
set(_win_cost_cmdwindow 30)
set(_win_cost_matching 15)
set(_win_cost_skin 15)
set(_win_cost_store 10)

# Shared test helpers (temporary folders, fixtures).
file(GLOB _common CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/common/*.cpp)
set(_build_unit)
if(WIN32)
  # Test programs link the scaled build unit, as the main program does, as an
  # object so that the Windows library's calls into it always resolve.
  add_library(qxtestbuild OBJECT ${CMAKE_SOURCE_DIR}/src/program/BuildScaled.cpp)
  target_include_directories(qxtestbuild PRIVATE ${CMAKE_SOURCE_DIR}/src)
  set(_build_unit $<TARGET_OBJECTS:qxtestbuild>)
endif()
add_library(qxtestcommon STATIC ${_common} ${CMAKE_SOURCE_DIR}/tests/common/TestMain.cpp)
target_link_libraries(qxtestcommon PUBLIC ${QX_TEST_LIBS} ${QX_GTEST})
qx_test_code(qxtestcommon)
target_include_directories(qxtestcommon PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(qxtestcommon PUBLIC QX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")

# The folders of src/ include one way only: each from the layers below it.
if(NOT WIN32)
  add_test(NAME layers COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh)
  # No thread-local object with a destructor: this toolchain destroys it after its storage is freed.
  add_test(NAME thread_locals COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-thread-locals.sh)
endif()

foreach(sub IN LISTS QX_SUBSYSTEMS ITEMS ui)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/*.cpp)
  if(WIN32)
    file(GLOB _wtests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${sub}/win/*.cpp)
    list(APPEND _tests ${_wtests})
  endif()
  if(_tests)
    add_executable(${sub}_tests ${_tests} ${_build_unit})
    target_link_libraries(${sub}_tests PRIVATE qxtestcommon)
    # Without <windows.h>: the portable tests are written against the core alone.
    qx_pch(${sub}_tests TESTS)
    qx_test_code(${sub}_tests)
    # The Windows tests' units are not written to share a batch.
    if(NOT WIN32)
      qx_unity(${sub}_tests)
    endif()
    add_test(NAME ${sub} COMMAND ${sub}_tests)
    set_tests_properties(${sub} PROPERTIES TIMEOUT 600)
    if(WIN32)
      set_tests_properties(${sub} PROPERTIES RESOURCE_GROUPS wine:1)
      if(DEFINED _win_cost_${sub})
        set_tests_properties(${sub} PROPERTIES COST ${_win_cost_${sub}})
      endif()
    endif()
  endif()
endforeach()

# The web-browser control's own code with Wine's HTML engine switched on, for
# this entry alone (the runner's default switches it off for every other test;
# no engine package is installed): it opens a local page or tells the user.
if(WIN32 AND TARGET cmdwindow_tests)
  add_test(NAME cmdwindow_html_engine COMMAND cmdwindow_tests --gtest_filter=WebBrowserEngineLive.*)
  set_tests_properties(cmdwindow_html_engine PROPERTIES TIMEOUT 120 RESOURCE_GROUPS wine:1
    ENVIRONMENT "WINEDLLOVERRIDES=mscoree=;QX_HTML_ENGINE_ON=1")
endif()

# These tests read the shipped skins, pictures and keywords where the build
# puts them.
foreach(_t IN ITEMS launcher_tests skin_tests matching_tests store_tests settings_tests)
  if(TARGET ${_t})
    add_dependencies(${_t} qxartwork)
    target_compile_definitions(${_t} PRIVATE QX_PROGRAM_DIR="${QX_PROGRAM_DIR}")
  endif()
endforeach()

if(WIN32)
  # The whole launcher inside a test process: the program's own start-up with
  # its build unit and resources, and a data folder of the test's own.
  file(GLOB _program_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/program/win/*.cpp)
  if(_program_tests)
    add_executable(program_tests ${_program_tests} ${_build_unit} ${CMAKE_BINARY_DIR}/quorelix64.rc)
    target_link_libraries(program_tests PRIVATE qxtestcommon)
    qx_pch(program_tests WINDOWS TESTS)
    qx_test_code(program_tests)
    add_dependencies(program_tests qxartwork)
    add_test(NAME program COMMAND program_tests)
    set_tests_properties(program PROPERTIES TIMEOUT 600 RESOURCE_GROUPS wine:1 COST 30)
  endif()
endif()

if(WIN32)
  # Helper programs that tests start, and the end-to-end tests that drive the
  # real program under Wine on an X display.
  add_executable(recorder ${CMAKE_SOURCE_DIR}/tests/tools/recorder.cpp)
  target_compile_options(recorder PRIVATE -municode)
  target_link_options(recorder PRIVATE -municode)

  # The runner reports a crash of any process of a test, even when the test
  # itself ends well: here the program ends with 0 while its child crashes.
  add_executable(crasher ${CMAKE_SOURCE_DIR}/tests/tools/crasher.cpp)
  target_compile_options(crasher PRIVATE -municode)
  target_link_options(crasher PRIVATE -municode)
  add_test(NAME crash_is_reported COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh $<TARGET_FILE:crasher>)
  set_tests_properties(crash_is_reported PROPERTIES RESOURCE_GROUPS wine:1 TIMEOUT 120
    PASS_REGULAR_EXPRESSION "a process of this test crashed")

  # Scans a tree again and again with every scan thread (scripts/stress.sh).
  add_executable(scan_stress ${CMAKE_SOURCE_DIR}/tests/tools/scan_stress.cpp ${_build_unit})
  target_link_libraries(scan_stress PRIVATE qxwin)
  target_include_directories(scan_stress PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(scan_stress PRIVATE -municode)
  target_link_options(scan_stress PRIVATE -municode)

  file(GLOB _e2e CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
  if(_e2e AND QX_BITS EQUAL 64)
    add_executable(e2e_tests ${_e2e} ${_build_unit})
    target_link_libraries(e2e_tests PRIVATE qxtestcommon)
    qx_pch(e2e_tests WINDOWS TESTS)
    qx_test_code(e2e_tests recorder)
    add_dependencies(e2e_tests quorelix64 quorelix64-unscaled recorder)
    # The end-to-end tests in shards that run side by side, each in a Wine
    # slot of its own (GoogleTest's sharding: test i goes to shard i mod n).
    # Small shards (about 80 s each) fill the slots evenly around the long
    # unit programs.
    set(_shards 12)
    math(EXPR _last "${_shards} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME e2e_${i} COMMAND e2e_tests --gtest_filter=-SaveKillE2e.*)
      set_tests_properties(e2e_${i} PROPERTIES TIMEOUT 1800 RESOURCE_GROUPS wine:1 COST 85
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${i}")
    endforeach()
    # Hundreds of starts, each ended at a random moment, shared out over
    # parts that run side by side (the count of ends stays the same whatever
    # the number of parts); about 110 s each.
    set(_parts 6)
    math(EXPR _last "${_parts} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME e2e_save_kill_${i} COMMAND e2e_tests --gtest_filter=SaveKillE2e.*)
      set_tests_properties(e2e_save_kill_${i} PROPERTIES TIMEOUT 1800 RESOURCE_GROUPS wine:1 COST 120
        ENVIRONMENT "QX_SAVEKILL_PART=${i}/${_parts}")
    endforeach()
  endif()
endif()
