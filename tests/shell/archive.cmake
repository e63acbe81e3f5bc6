bruvallina_test(test_archive SOURCES shell/test_archive.cpp LIBS bruvallina_shell)
