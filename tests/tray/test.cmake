# The tray is wired into the application delegate; its test drives the two together. The
# night-light tool is run as it ships.
target_link_libraries(test_tray PRIVATE pumicor_app)
add_dependencies(test_tray nshift)
