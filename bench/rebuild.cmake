# The archive rebuild, worker against a bare loop: build/bin/bench_rebuild [invoices] [rounds].
# It signs its corpus with the tests' fixture maker.
add_executable(bench_rebuild ${CMAKE_CURRENT_LIST_DIR}/bench_rebuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bench_support.h ${PROJECT_SOURCE_DIR}/tests/viewer/invoice_fixtures.cpp)
target_include_directories(bench_rebuild PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_rebuild PRIVATE bruvallina_importer_core bruvallina_shell Qt6::Test OpenSSL::Crypto
  LibXml2::LibXml2 SQLite::SQLite3)
