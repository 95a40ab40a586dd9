qb_benchmark(charge_parser DEPS qb_benchmark_main app_charge_parser app_model_chat app_network_api_charge app_generated
             vc_data_model vc_locale)
