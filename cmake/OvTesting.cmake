# Tests are Windows programs run under Wine (ctest's emulator), each tree in a prefix of its own. The
# 64-bit tree runs the whole suite in build/wine. The 32-bit tree runs its programs through Wine's
# 32-bit loader under emulation (scripts/wine-i386.sh) in build/wine32, a 64-bit prefix whose
# server and system processes stay 64-bit, as on a 64-bit Windows; `make test` runs only its tests
# labelled i686_set (OV_I686_SET below), the rest by hand (scripts/test.sh --i686 -R <regex>).
include(CTest)
if(OV_IS_64)
  set(OV_WINE_ENV)
else()
  set(OV_WINE_ENV ${CMAKE_COMMAND} -E env OV_WINE_ARCH=i686)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${OV_WINE_ENV} ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
# Both trees register their tests (a plain variable: it also hides the option older trees cached).
set(OV_RUN_TESTS ON)

# The start also brings up the prefix's desktop with a program that keeps it for the run (see
# testing/DesktopHolder.cpp): a test program never starts the desktop's explorer.exe, which would keep
# the test's output pipe, and so the test, open after it ended.
add_test(NAME wine_start COMMAND ${OV_WINE_ENV} ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh start
                                 $<TARGET_FILE:ov_desktop_holder>)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
add_test(NAME wine_stop COMMAND ${OV_WINE_ENV} ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh stop)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

# The 32-bit set: what differs on i686 (the thiscall text host, stdcall COM methods and undecorated
# exports, structure sizes, the registry's 32-bit view), each through a whole program.
set(OV_I686_SET
    addin_addin_load_test             # the add-in created by ProgID in the simulated host
    addin_meeting_road_test           # scheduling rounds against the scriptable meeting client
    uikit_controls_rich_edit_test     # the rich edit over the system's text services
    installer_exports_test            # the custom actions called as Windows Installer calls them
    launcher_dispatch_test            # the launcher's switch dispatch
    support_meeting_client_link_test  # WM_COPYDATA to the meeting client and back
    scheduler_registration_test       # the type library registered under win32, classes in the 32-bit view
    installer_package_test            # the 32-bit package registers the 32-bit add-in
    options_window_meeting_options_data_test # texts of millions of characters in a small address space
    uikit_controls_gif_image_test     # GDI objects counted through the 32-bit thread block
    uikit_controls_icon_test
    scheduler_wait_dialog_test
    uikit_quarantine_heap_test        # a child's own exit code is not taken for a fault signal
    testing_test_prefix_test)         # the desktop held for the run by the prefix's start

# Left out of the i686 tree for the emulation, with why; everything else there passes when run whole
# (scripts/test.sh --i686).
set(OV_I686_EMULATED_OUT
    # Builds a message above the 64 MiB parse limit: a 32-bit process under qemu-i386 gets little more
    # than 100 MiB of address space from Wine and no block that large.
    records_message_parse_test)

# ov_add_test(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [SERIAL])
# SERIAL: the test uses process-wide shared state of the Wine desktop or user profile (the meeting
# client's window, its install location, well-known registry keys), so no two such tests overlap.
function(ov_add_test name)
  cmake_parse_arguments(T "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ov_test_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # The runner tells a failed test from a process Wine did not start (scripts/wine-run.sh).
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT ${T_TIMEOUT}
                                          ENVIRONMENT_MODIFICATION OV_TEST_START_CHECK=set:1)
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK shared_desktop)
  endif()
  if(NOT OV_IS_64 AND name IN_LIST OV_I686_SET)
    set_tests_properties(${name} PROPERTIES LABELS i686_set)
  endif()
  if(NOT OV_IS_64 AND name IN_LIST OV_I686_EMULATED_OUT)
    set_tests_properties(${name} PROPERTIES DISABLED TRUE)
  endif()
endfunction()

# One test program per tests/*_test.cpp of the calling folder, named <prefix>_<file>.
# ov_add_folder_tests(<prefix> LIBS ... [SERIAL <file stem> ...])
function(ov_add_folder_tests prefix)
  cmake_parse_arguments(T "" "" "LIBS;SERIAL" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(serial)
    if(stem IN_LIST T_SERIAL)
      set(serial SERIAL)
    endif()
    ov_add_test(${prefix}_${stem} SOURCES ${test} LIBS ${T_LIBS} ${serial})
  endforeach()
endfunction()
