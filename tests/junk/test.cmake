# The page tests drive the page switcher and the real removal service with its helper.
target_link_libraries(test_${folder} PRIVATE pumicor_app)
add_dependencies(test_${folder} authhelper)
