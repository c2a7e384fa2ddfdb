# The sanitized build (scripts/test-sanitized): every target of the tree compiled and linked
# with AddressSanitizer and UndefinedBehaviorSanitizer. Undefined behaviour ends the program at
# its first report, so a test cannot pass while the sanitizer complains.
#
# TACTILON_FUZZ adds the libFuzzer targets of tests/fuzz (clang only). Then the whole tree also
# carries libFuzzer's coverage instrumentation, so the fuzzers see the branches of the readers
# they drive, not only those of the fuzz target itself.

option(TACTILON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TACTILON_FUZZ "Build the libFuzzer targets (clang, implies TACTILON_SANITIZE)" OFF)

if(TACTILON_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TACTILON_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
    endif()
    set(TACTILON_SANITIZE ON)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(TACTILON_SANITIZE)
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    add_compile_options(${sanitizers} -fno-omit-frame-pointer)
    add_link_options(${sanitizers})
endif()
