# Window behaviour under a real window manager: run on a display of its own by
# x11/with_window_manager.sh, skipped where Xvfb or openbox is missing.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(X11_TEST_XCB IMPORTED_TARGET xcb)
endif()
if(X11_TEST_XCB_FOUND)
  add_executable(test_window_manager x11/test_window_manager.cpp)
  target_include_directories(test_window_manager PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(test_window_manager PRIVATE Qt6::Test bruvallina_app PkgConfig::X11_TEST_XCB)
  add_test(NAME test_window_manager
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/x11/with_window_manager.sh $<TARGET_FILE:test_window_manager>)
  set_tests_properties(test_window_manager PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endif()
