qb_benchmark(home_list DEPS app_page_home app_core_init app_controller app_data_manager app_room app_core_provider app_widgets app_model_chat app_network_api_family
             app_network_api_charge vc_runtime vc_theme vc_storage)
