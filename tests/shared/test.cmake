# The removal tests drive the real helper program.
add_dependencies(test_${folder} authhelper)
