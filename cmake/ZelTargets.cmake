# Shared helpers so each subsystem folder only lists its own sources.

if(ZEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# The window program's start-up code is laid out side by side (src/gui/startup-order.txt), so
# the start touches a few hundred KiB of the program's code instead of nearly all of it. That
# needs every function in a section of its own and a linker that orders sections by symbol.
option(ZEL_STARTUP_ORDER "Lay out the window program's start-up code together (needs lld)" ON)
set(ZEL_ORDER_STARTUP OFF)
if(ZEL_STARTUP_ORDER AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" ZEL_HAVE_LLD)
    if(ZEL_HAVE_LLD)
        set(ZEL_ORDER_STARTUP ON)
        add_compile_options(-ffunction-sections)
        # lld 15 and later also pack the window program's relative relocations (RELR, with
        # the glibc version that reads them), which the loader reads at every start: some
        # 60 KB less of the program resident. Debian 12's lld is 14; lld-16 is beside it.
        find_program(ZEL_NEWER_LLD NAMES ld.lld-18 ld.lld-17 ld.lld-16 ld.lld-15)
        if(ZEL_NEWER_LLD)
            get_filename_component(lld_real ${ZEL_NEWER_LLD} REALPATH)
            get_filename_component(lld_dir ${lld_real} DIRECTORY)
            if(EXISTS ${lld_dir}/ld.lld)
                set(ZEL_RELR_LINKER_DIR ${lld_dir})
            endif()
        endif()
    else()
        message(STATUS "lld not found: the window program's start-up code is not laid out together")
    endif()
endif()

function(zel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ZEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    # GCC 12 at -O3 warns wrongly inside std::string (GCC bug 105329) and about members
    # it cannot follow through inlined copies; keep those two visible but not fatal there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE
            $<$<CONFIG:Release>:-Wno-error=restrict -Wno-error=maybe-uninitialized>)
        # The sanitizers' instrumentation hides initialisation from GCC 12's flow analysis,
        # which then warns inside <regex> (std::function's storage); visible, not fatal.
        if(ZEL_SANITIZE)
            target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
        endif()
    endif()
endfunction()

# zel_core_library(<name> SOURCES ... DEPS ...): one static library per core subsystem,
# all gathered into the INTERFACE target zel_core.
function(zel_core_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(zel_core_${name} STATIC ${ARG_SOURCES})
    target_include_directories(zel_core_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src/core)
    target_link_libraries(zel_core_${name} PUBLIC ${ARG_DEPS})
    zel_warnings(zel_core_${name})
    set_property(GLOBAL APPEND PROPERTY ZEL_CORE_LIBS zel_core_${name})
endfunction()

# zel_test(<name> SOURCES ... LIBS ...): one GoogleTest program per subsystem.
function(zel_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(test_${name} ${ARG_SOURCES})
    target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    zel_warnings(test_${name})
    set(props "")
    if(ARG_ENV)
        set(props PROPERTIES ENVIRONMENT "${ARG_ENV}")
    endif()
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# zel_bench(<name> SOURCES ... LIBS ...): a Google Benchmark program bench_<name>.
function(zel_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    zel_warnings(bench_${name})
endfunction()
