# Invoice decoding throughput: build/bin/bench_decoding [invoices per kind] [rounds].
# It signs its corpus with the tests' fixture maker.
add_executable(bench_decoding ${CMAKE_CURRENT_LIST_DIR}/bench_decoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bench_support.h ${PROJECT_SOURCE_DIR}/tests/viewer/invoice_fixtures.cpp)
target_include_directories(bench_decoding PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_decoding PRIVATE bruvallina_importer_core bruvallina_shell Qt6::Test OpenSSL::Crypto LibXml2::LibXml2)
