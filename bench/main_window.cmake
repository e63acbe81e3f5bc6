# The main window as the user meets it: start to first paint, and an invoice
# from "file chosen" to its page shown. build/bin/bench_main_window [rounds]
add_executable(bench_main_window ${CMAKE_CURRENT_LIST_DIR}/bench_main_window.cpp
  ${PROJECT_SOURCE_DIR}/tests/viewer/invoice_fixtures.cpp)
target_include_directories(bench_main_window PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_main_window PRIVATE bruvallina_viewer Qt6::Test OpenSSL::Crypto)
