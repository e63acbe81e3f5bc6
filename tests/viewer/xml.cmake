bruvallina_test(test_xml SOURCES viewer/test_xml.cpp LIBS bruvallina_viewer Qt6::Concurrent)
