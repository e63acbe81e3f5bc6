bruvallina_test(test_ministeriale SOURCES viewer/test_ministeriale.cpp LIBS bruvallina_viewer LibXml2::LibXml2)
