# The Windows build's tests run under Wine (the toolchain file's CMAKE_CROSSCOMPILING_EMULATOR),
# all in one private Wine prefix of this build tree with one wineserver kept running for them:
# the melquiz_wine fixture starts it and stops it again.
set(MELQUIZ_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# Pinned so the ANSI code page is 1252 and Wine's messages and helpers stay quiet.
set(MELQUIZ_WINE_ENV
    "WINEPREFIX=${MELQUIZ_WINE_PREFIX}" "WINEDEBUG=-all" "LANG=C.UTF-8"
    "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d")
set(MELQUIZ_WINE_ENV_UNSET "LC_ALL=unset:" "LC_CTYPE=unset:" "DISPLAY=unset:"
    "WAYLAND_DISPLAY=unset:")

add_test(NAME wine_prefix_start
         COMMAND ${PROJECT_SOURCE_DIR}/tests/win32/wine_prefix.sh start ${MELQUIZ_WINE_PREFIX})
add_test(NAME wine_prefix_stop
         COMMAND ${PROJECT_SOURCE_DIR}/tests/win32/wine_prefix.sh stop ${MELQUIZ_WINE_PREFIX})
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP melquiz_wine TIMEOUT 300)
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP melquiz_wine TIMEOUT 60)

# doctest is header-only; only its own folder is added, so the cross build sees no other
# header of the build machine.
find_path(MELQUIZ_DOCTEST_DIR doctest.h PATHS /usr/include/doctest NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(melquiz_doctest INTERFACE)
target_include_directories(melquiz_doctest SYSTEM INTERFACE ${MELQUIZ_DOCTEST_DIR})
add_library(melquiz_doctest_main STATIC ${PROJECT_SOURCE_DIR}/tests/win32/DoctestMain.cpp)
target_link_libraries(melquiz_doctest_main PUBLIC melquiz_doctest)

# Gives a test the Wine fixture, its environment and a time limit.
function(melquiz_wine_test_properties name)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED melquiz_wine TIMEOUT 300
        ENVIRONMENT "${MELQUIZ_WINE_ENV}" ENVIRONMENT_MODIFICATION "${MELQUIZ_WINE_ENV_UNSET}")
endfunction()

# melquiz_add_wine_test(NAME SOURCES file... [LIBRARIES lib...] [ARGS arg...] [OWN_MAIN] [WINDOWS])
# A Windows test program with doctest (and doctest's main unless OWN_MAIN), run under Wine;
# WINDOWS runs it on a private X screen with a window manager, in its own copy of the prefix.
function(melquiz_add_wine_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN;WINDOWS" "" "SOURCES;LIBRARIES;ARGS")
    add_executable(${name} ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE melquiz_doctest melquiz_warnings ${arg_LIBRARIES})
    if(NOT arg_OWN_MAIN)
        target_link_libraries(${name} PRIVATE melquiz_doctest_main)
    endif()
    if(arg_WINDOWS)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/win32/with_wine_x.sh
                 ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> ${arg_ARGS})
    else()
        add_test(NAME ${name} COMMAND ${name} ${arg_ARGS})
    endif()
    melquiz_wine_test_properties(${name})
endfunction()
