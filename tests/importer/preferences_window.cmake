bruvallina_test(test_preferences_window SOURCES importer/test_preferences_window.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_importer OpenSSL::Crypto)
