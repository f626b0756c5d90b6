# Registers a GoogleTest program with CTest as a few shards, each one process running its share of the
# cases in shuffled order (GoogleTest prints the seed, and writes it into the shard's XML report in
# build/test-reports/). A process per case would pay the program's start-up (embedded Python, Tk, fonts)
# thousands of times. The shard counts come from each program's measured run time, so that no shard runs
# much longer than the others and two to eight cores stay busy; COST lets a first run start the longest first.
include_guard(GLOBAL)
include(GoogleTest)

# Program, shards, seconds one whole run takes (measured beside a loaded build; the shards share it).
# "cases" registers the program case by case, each case in a process of its own, as long as some of its
# tests still leave state behind that breaks later ones in the same process.
set(KORVO_TEST_SHARD_TABLE
    "app_tests 2 75"
    "audio_io_tests 1 20"
    "document_tests 1 31"
    "editor_tests 1 3"
    "engine_tests 3 420"
    "feplink_tests 1 20"
    "gui_tests 2 220"
    "media_tests 4 160"
    "notation_tests 1 22"
    "platform_tests 1 17"
    "recognition_tests 1 49"
    "render_tests 1 21"
    "roads_tests 2 450"
    "script_api_tests 1 30"
    "scripting_tests 1 20"
    "sounds_tests 1 11"
    "storage_tests 1 25")

set(KORVO_TEST_REPORTS_DIR "${CMAKE_BINARY_DIR}/test-reports")

# korvo_add_test_program(<target> <label>): the CTest tests <target>.<shard>of<count>.
function(korvo_add_test_program target label)
    set(shards 1)
    set(seconds 20)
    foreach(row IN LISTS KORVO_TEST_SHARD_TABLE)
        string(REPLACE " " ";" fields "${row}")
        list(GET fields 0 name)
        if(name STREQUAL target)
            list(GET fields 1 shards)
            list(GET fields 2 seconds)
        endif()
    endforeach()
    if(shards STREQUAL "cases")
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS "${label}" TIMEOUT 300)
        return()
    endif()
    math(EXPR last "${shards} - 1")
    math(EXPR cost "(${seconds} + ${shards} - 1) / ${shards}")
    foreach(index RANGE ${last})
        set(test "${target}.${index}of${shards}")
        add_test(NAME "${test}"
            COMMAND "$<TARGET_FILE:${target}>" --gtest_shuffle
                    "--gtest_output=xml:${KORVO_TEST_REPORTS_DIR}/${test}.xml")
        set_tests_properties("${test}" PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}"
            LABELS "${label}"
            COST "${cost}"
            TIMEOUT 1800)
    endforeach()
endfunction()
