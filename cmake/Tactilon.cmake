# Build helpers shared by every folder of the tree.

# tactilon_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One static library per folder; the folder itself is the include directory its users see.
function(tactilon_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# tactilon_test(<name> SOURCES ... LIBS ... [GL] [RESOURCE_LOCK <lock>] [ALONE_ON_SHM <filter>])
# A GoogleTest program registered with CTest. GL tests open a hidden OpenGL 4.3 window and
# therefore need a display; they carry the label "gl" so they can be run apart (ctest -L gl / -LE gl).
# Each program runs on a /dev/shm of its own (tests/support/PrivateShm.h). Tests holding the
# same RESOURCE_LOCK never run beside each other: that matters only where a program cannot
# have its own /dev/shm and shares the machine's.
# ALONE_ON_SHM names (as a GoogleTest filter, "Suite.Test:Suite.*") the tests that rely on the
# whole of /dev/shm (tests/spout/ShmToItself.h): they hold the lock "tactilon-whole-shm" and
# are told so by $TACTILON_TEST_SHM ("alone"; every other test is told "beside").
function(tactilon_test name)
    cmake_parse_arguments(ARG "GL" "RESOURCE_LOCK;ALONE_ON_SHM" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_main test_support GTest::gtest GTest::gmock)
    if(ARG_ALONE_ON_SHM)
        # A test holds one lock here: a list of them does not pass through the registration.
        if(ARG_RESOURCE_LOCK)
            message(FATAL_ERROR "${name}: RESOURCE_LOCK and ALONE_ON_SHM cannot be combined")
        endif()
        tactilon_discover_tests(${name} "${ARG_ALONE_ON_SHM}" alone "${ARG_GL}" tactilon-whole-shm)
        tactilon_discover_tests(${name} "-${ARG_ALONE_ON_SHM}" beside "${ARG_GL}" "")
    else()
        tactilon_discover_tests(${name} "" beside "${ARG_GL}" "${ARG_RESOURCE_LOCK}")
    endif()
endfunction()

# The tests of the program that match the filter (all for ""), registered with their label,
# $TACTILON_TEST_SHM and the resource lock, if any.
function(tactilon_discover_tests name filter shm gl lock)
    set(properties LABELS "$<IF:$<BOOL:${gl}>,gl,cpu>" ENVIRONMENT TACTILON_TEST_SHM=${shm})
    if(lock)
        list(APPEND properties RESOURCE_LOCK ${lock})
    endif()
    set(only)
    if(filter)
        set(only TEST_FILTER ${filter})
    endif()
    # Listing a program's tests starts it (and loads OpenCV's many libraries); the default
    # 5 s allowed for that can run out on a loaded two-core machine.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${only}
        PROPERTIES ${properties}
        # A GL test without a display skips itself; ctest then lists it as not run.
        SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endfunction()

# tactilon_bench(<name> SOURCES ... LIBS ...)
function(tactilon_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
