bruvallina_test(test_log SOURCES shell/test_log.cpp LIBS bruvallina_shell Qt6::Concurrent)
bruvallina_test(test_preferences SOURCES shell/test_preferences.cpp LIBS bruvallina_shell)
bruvallina_test(test_menu_bar SOURCES shell/test_menu_bar.cpp LIBS bruvallina_shell)
bruvallina_test(test_windows SOURCES shell/test_windows.cpp support/url_sink.h LIBS bruvallina_shell Qt6::Concurrent)
