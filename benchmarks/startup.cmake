# The start-up floor beside which startup.py measures the application (see startup.py).
add_executable(startup_floor ${CMAKE_CURRENT_SOURCE_DIR}/startup_floor.cpp)
target_link_libraries(startup_floor PRIVATE Qt6::Widgets)

# The signed-in case's preparation (startup_sign_in.cpp): the whole application library, as the host
# runs it, signs in once in the benchmark's home folder.
get_property(_startup_app_areas GLOBAL PROPERTY QB_APP_AREAS)
add_executable(startup_sign_in ${CMAKE_CURRENT_SOURCE_DIR}/startup_sign_in.cpp ${PROJECT_SOURCE_DIR}/app/entry/app_entry.cpp)
target_link_libraries(startup_sign_in PRIVATE qb_base ${_startup_app_areas} vantrel_common qb_engine Qt6::Widgets)
target_compile_definitions(startup_sign_in PRIVATE QB_BUNDLE_APP_ASSETS="${QB_BUNDLE_DIR}/data/app_assets")
add_dependencies(startup_sign_in app_assets)
