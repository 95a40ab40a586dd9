qb_benchmark(statistics_day_sums DEPS qb_benchmark_main app_page_chat_statistics_controller app_controller
             app_data_manager app_room app_model_chat vc_runtime vc_money)
