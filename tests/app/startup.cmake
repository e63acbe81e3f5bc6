bruvallina_test(test_startup SOURCES app/test_startup.cpp LIBS bruvallina_shell)
add_dependencies(test_startup bruvallina)
target_compile_definitions(test_startup PRIVATE BRUVALLINA_PROGRAM="$<TARGET_FILE:bruvallina>")
bruvallina_test(test_file_commands SOURCES app/test_file_commands.cpp viewer/invoice_fixtures.cpp
  LIBS bruvallina_app OpenSSL::Crypto)
