# Invoice decoding: envelopes and encodings, then both callers' outcomes. The
# envelopes are signed in the tests themselves (invoice_fixtures.cpp).
bruvallina_test(test_envelope SOURCES viewer/test_envelope.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_viewer OpenSSL::Crypto)
bruvallina_test(test_decoding SOURCES viewer/test_decoding.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_importer OpenSSL::Crypto LibXml2::LibXml2)
