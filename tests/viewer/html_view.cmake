bruvallina_test(test_html_view SOURCES viewer/test_html_view.cpp support/url_sink.h LIBS bruvallina_viewer Qt6::Network)
