qb_benchmark(storage_boxes DEPS vc_storage SQLite::SQLite3)
