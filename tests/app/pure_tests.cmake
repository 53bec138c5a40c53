lux_test(test_number_text SOURCES test_number_text.cpp LIBS luxcore)
lux_test(test_comm_settings SOURCES test_comm_settings.cpp LIBS luxcore)
