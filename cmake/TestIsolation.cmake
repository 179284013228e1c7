# No test may reach the desktop it was started from: its display, its Wayland compositor or its
# session bus. libdbus and Qt's Wayland plugin would look for the last two in XDG_RUNTIME_DIR, so
# every test gets a runtime folder of this build's instead. Tests that need a screen or a bus
# start their own.
#
# Each run of the tests also gets a temporary folder of its own (TMPDIR) under the temporary
# folder the tree was configured with: what a test leaves there fails the run (the last test,
# test_tmpdir_left_empty, lists it) and is removed with the folder, so TMPDIR is left as it was,
# whatever else writes to it meanwhile.
#
# Both are made afresh by the first test, as whoever runs the tests: Qt takes a runtime folder
# only if it belongs to its user with mode 0700, and otherwise makes its own, runtime-USER, in the
# temporary folder (a tree configured by one user and tested by another, root after a user).
# The tree's first configuration fixes it: one made again from a test's own environment (a test
# that runs a script which configures the tree) keeps the same, rather than one inside itself.
if(NOT DEFINED MELQUIZ_TEST_TEMP)
    if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
        file(REAL_PATH "$ENV{TMPDIR}" melquiz_tmp)
    else()
        set(melquiz_tmp /tmp)
    endif()
    set(MELQUIZ_TEST_TEMP ${melquiz_tmp} CACHE INTERNAL "the temporary folder the tests' own go in")
endif()
set(melquiz_tmp ${MELQUIZ_TEST_TEMP})
string(MD5 melquiz_tree_hash ${CMAKE_BINARY_DIR})
string(SUBSTRING ${melquiz_tree_hash} 0 12 melquiz_tree_hash)
set(MELQUIZ_TEST_FOLDERS ${melquiz_tmp}/melquiz-tests-${melquiz_tree_hash})
set(MELQUIZ_TEST_RUNTIME_DIR ${MELQUIZ_TEST_FOLDERS}/runtime)
set(MELQUIZ_TEST_TMPDIR ${MELQUIZ_TEST_FOLDERS}/tmp)

# A temporary folder that is gone by then (a TMPDIR made for one run) is made again for the run
# and removed with it.
add_test(NAME test_folders_made COMMAND sh -c
    "made=; [ -d \"$1\" ] || { mkdir -p -m 700 \"$1\" && made=1; } || exit 1
     rm -rf \"$0\" && mkdir -m 700 \"$0\" \"$0/runtime\" \"$0/tmp\" || exit 1
     [ -z \"$made\" ] || : >\"$0/temporary-folder-made\""
    ${MELQUIZ_TEST_FOLDERS} ${melquiz_tmp})
add_test(NAME test_tmpdir_left_empty COMMAND sh -c
    "left=$(cd \"$0/tmp\" && find . -mindepth 1 -maxdepth 3 | sort) || left=\"(the folder itself is gone)\"
     [ -e \"$0/temporary-folder-made\" ] && made=1 || made=
     chmod -R u+rwx \"$0\" 2>/dev/null; rm -rf \"$0\"
     [ -z \"$made\" ] || rmdir \"$1\"
     [ -z \"$left\" ] || { printf 'left in TMPDIR (%s) by the tests:\\n%s\\n' \"$0/tmp\" \"$left\" >&2; exit 1; }"
    ${MELQUIZ_TEST_FOLDERS} ${melquiz_tmp})
set_tests_properties(test_folders_made PROPERTIES FIXTURES_SETUP melquiz_folders)
set_tests_properties(test_tmpdir_left_empty PROPERTIES FIXTURES_CLEANUP melquiz_folders)

# Called last in each folder that adds tests: gives each of its tests that environment.
function(melquiz_isolate_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(REMOVE_ITEM tests test_folders_made test_tmpdir_left_empty)
    foreach(test IN LISTS tests)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:" "DBUS_SESSION_BUS_ADDRESS=unset:"
            "XDG_RUNTIME_DIR=set:${MELQUIZ_TEST_RUNTIME_DIR}" "TMPDIR=set:${MELQUIZ_TEST_TMPDIR}")
        set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED melquiz_folders)
    endforeach()
endfunction()
