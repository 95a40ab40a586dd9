qb_benchmark(sse_parse DEPS app_sse_client)
