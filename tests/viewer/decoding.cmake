# Invoice decoding: envelopes and encodings, then both callers' outcomes. The
# envelopes are signed in the tests themselves (invoice_fixtures.cpp).
bruvallina_test(test_envelope SOURCES viewer/test_envelope.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_viewer OpenSSL::Crypto)
bruvallina_test(test_decoding SOURCES viewer/test_decoding.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_importer_core bruvallina_viewer OpenSSL::Crypto LibXml2::LibXml2)

# Where valgrind is installed, the XML layer and the decoding also run under it:
# no leak, no read of uninitialised or freed memory. (Qt's regular-expression
# JIT is turned off: valgrind cannot follow generated code.)
find_program(BRUVALLINA_VALGRIND valgrind)
if(BRUVALLINA_VALGRIND)
  foreach(checked test_xml test_decoding)
    add_test(NAME ${checked}_valgrind COMMAND ${BRUVALLINA_VALGRIND} --quiet --leak-check=full
      --errors-for-leak-kinds=definite --error-exitcode=9 $<TARGET_FILE:${checked}>)
    set_tests_properties(${checked}_valgrind PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_ENABLE_REGEXP_JIT=0" TIMEOUT 300)
  endforeach()
endif()
