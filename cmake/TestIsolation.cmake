# No test may reach the desktop it was started from: its display, its Wayland compositor or its
# session bus. libdbus and Qt's Wayland plugin would look for the last two in XDG_RUNTIME_DIR, so
# every test gets a runtime folder of this build's instead (which also keeps Qt from making one
# in the temporary folder). Tests that need a screen or a bus start their own.
set(MELQUIZ_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${MELQUIZ_TEST_RUNTIME_DIR})
file(CHMOD ${MELQUIZ_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Called last in each folder that adds tests: gives each of its tests that environment.
function(melquiz_isolate_tests)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
            "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:" "DBUS_SESSION_BUS_ADDRESS=unset:"
            "XDG_RUNTIME_DIR=set:${MELQUIZ_TEST_RUNTIME_DIR}")
    endforeach()
endfunction()
