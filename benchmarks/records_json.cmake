qb_benchmark(records_json DEPS app_network_api)
