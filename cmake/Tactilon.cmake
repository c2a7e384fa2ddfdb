# Build helpers shared by every folder of the tree.

# tactilon_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per folder; the folder itself is the include directory its users see.
function(tactilon_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tactilon_test(<name> SOURCES ... LIBS ... [GL] [RESOURCE_LOCK <lock>])
# A GoogleTest program registered with CTest. GL tests open a hidden OpenGL 4.3 window and
# therefore need a display; they carry the label "gl" so they can be run apart (ctest -L gl / -LE gl).
# Each program runs on a /dev/shm of its own (tests/support/PrivateShm.h). Tests holding the
# same RESOURCE_LOCK never run beside each other: that matters only where a program cannot
# have its own /dev/shm and shares the machine's.
function(tactilon_test name)
    cmake_parse_arguments(ARG "GL" "RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_main test_support GTest::gtest GTest::gmock)
    set(lock)
    if(ARG_RESOURCE_LOCK)
        set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    # Listing a program's tests starts it (and loads OpenCV's many libraries); the default
    # 5 s allowed for that can run out on a loaded two-core machine.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "$<IF:$<BOOL:${ARG_GL}>,gl,cpu>" ${lock}
        # A GL test without a display skips itself; ctest then lists it as not run.
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

# tactilon_bench(<name> SOURCES ... LIBS ...)
function(tactilon_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
