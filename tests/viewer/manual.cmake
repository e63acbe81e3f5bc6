bruvallina_test(test_manual SOURCES viewer/test_manual.cpp LIBS bruvallina_viewer)
