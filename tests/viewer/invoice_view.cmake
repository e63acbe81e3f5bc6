bruvallina_test(test_invoice_view SOURCES viewer/test_invoice_view.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_viewer OpenSSL::Crypto)
