qb_benchmark(statistics_list_scroll DEPS app_page_chat_statistics_screen app_page_chat_statistics_controller
             app_controller app_data_manager app_room app_model_chat vc_runtime vc_money vc_theme)
