# Needs the loopback test server, which is built with the tests.
if(TARGET qb_test_server)
  qb_benchmark(http_post DEPS vc_http qb_test_server)
endif()
