bruvallina_test(test_stylesheets SOURCES viewer/test_stylesheets.cpp LIBS bruvallina_viewer LibXml2::LibXml2)
# The test reads the stylesheets the build writes out.
add_dependencies(test_stylesheets bruvallina_stylesheets_standard)
