find_package(SQLite3 REQUIRED)
target_link_libraries(test_BrowerClean PRIVATE SQLite::SQLite3)
