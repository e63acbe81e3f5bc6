bruvallina_test(test_html_view SOURCES viewer/test_html_view.cpp LIBS bruvallina_viewer Qt6::Network)
