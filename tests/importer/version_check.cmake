bruvallina_test(test_version_check SOURCES importer/test_version_check.cpp support/local_http_server.h support/version_site.h
  LIBS bruvallina_importer_core)
bruvallina_test(test_preferences_version_check
  SOURCES importer/test_preferences_version_check.cpp support/local_http_server.h support/message_box.h
    support/version_site.h
  LIBS bruvallina_importer)
