# The tray is wired into the application delegate; its test drives the two together.
target_link_libraries(test_Tab PRIVATE pumicor_main)
