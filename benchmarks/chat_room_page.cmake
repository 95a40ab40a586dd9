qb_benchmark(chat_room_page DEPS app_core_init app_page_chat_room app_page_chat_room_view app_page_chat_room_input
             app_network_api_family app_network_api_charge app_controller app_data_manager app_room
             app_model_chat vc_storage vc_user_profile vc_runtime vc_theme vc_config)
target_compile_definitions(bench_chat_room_page PRIVATE QB_BUNDLE_APP_ASSETS="${QB_BUNDLE_DIR}/data/app_assets")
