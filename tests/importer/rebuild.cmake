# The archive rebuild's worker, without any window: test folders and archives
# made by each test, envelopes signed by the fixture maker.
bruvallina_test(test_rebuild SOURCES importer/test_rebuild.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_importer_core OpenSSL::Crypto SQLite::SQLite3)
