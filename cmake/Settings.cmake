# Build settings: the run environment, the server roots and the constants that must equal the
# server's. None of them is written as a literal anywhere else in the code.
set(QB_APP_ENV "develop" CACHE STRING "Run environment: develop, test or product")
set(QB_TEST_SERVER_PORT "18765" CACHE STRING "Port of the loopback test server used by the run command")
set(QB_DEVELOP_ROOT "http://127.0.0.1:${QB_TEST_SERVER_PORT}" CACHE STRING "Server root of the develop environment")
set(QB_TEST_ROOT "http://127.0.0.1:${QB_TEST_SERVER_PORT}" CACHE STRING "Server root of the test environment")
set(QB_PRODUCT_ROOT "https://api.quillbook.app" CACHE STRING "Server root of the product environment")
set(QB_SIGN_APP_KEY "qb-test-app-key" CACHE STRING "Request-signing application key (test default)")
set(QB_SIGN_SECRET "qb-test-sign-secret" CACHE STRING "Request-signing secret (test default)")
set(QB_PUSH_APP_KEY_ANDROID "" CACHE STRING "Push application key (unused on the desktop)")
set(QB_PUSH_APP_KEY_IOS "" CACHE STRING "Push application key (unused on the desktop)")
