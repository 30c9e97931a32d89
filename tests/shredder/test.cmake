# The tool tests drive the real erase tool.
add_dependencies(test_${folder} srm)
