find_package(SQLite3 REQUIRED)
target_link_libraries(test_internet PRIVATE SQLite::SQLite3)
