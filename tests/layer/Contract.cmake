# The contract check (contract.sh) on this tree's objects: the neutral layer's, the window's and
# the program's calls against what the backend defines and docs/porting.md lists; and the tour's
# check (tour.sh).
function(melquiz_add_contract_test)
    add_test(NAME contract
             COMMAND ${PROJECT_SOURCE_DIR}/tests/layer/contract.sh ${CMAKE_NM}
                     ${PROJECT_SOURCE_DIR}/docs/porting.md $<TARGET_OBJECTS:melquiz_vcl>
                     $<TARGET_OBJECTS:melquiz_window> $<TARGET_OBJECTS:Melquiz>
             COMMAND_EXPAND_LISTS)
    set_tests_properties(contract PROPERTIES TIMEOUT 60)
    # Every function docs/tour.md walks through exists in the sources.
    add_test(NAME tour COMMAND ${PROJECT_SOURCE_DIR}/tests/layer/tour.sh
                               ${PROJECT_SOURCE_DIR}/docs/tour.md ${PROJECT_SOURCE_DIR}/src)
    set_tests_properties(tour PROPERTIES TIMEOUT 60)
endfunction()
