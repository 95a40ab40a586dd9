# The start-up floor beside which startup.py measures the application (see startup.py).
add_executable(startup_floor ${CMAKE_CURRENT_SOURCE_DIR}/startup_floor.cpp)
target_link_libraries(startup_floor PRIVATE Qt6::Widgets)
