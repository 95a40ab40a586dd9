qb_benchmark(csv_export DEPS qb_benchmark_main app_page_statistics_tables app_data_manager app_room app_model_chat vc_storage
             vc_files vc_runtime vc_money vc_locale)
