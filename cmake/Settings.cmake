# Build settings: the run environment, the server roots and the constants that must equal the
# server's. None of them is written as a literal anywhere else in the code.
set(QB_APP_ENV "develop" CACHE STRING "Run environment: develop, test or product")
set(QB_TEST_SERVER_PORT "18765" CACHE STRING "Port of the loopback test server used by the run command")
set(QB_DEVELOP_ROOT "http://127.0.0.1:${QB_TEST_SERVER_PORT}" CACHE STRING "Server root of the develop environment")
set(QB_TEST_ROOT "http://127.0.0.1:${QB_TEST_SERVER_PORT}" CACHE STRING "Server root of the test environment")
set(QB_PRODUCT_ROOT "https://api.quillbook.app" CACHE STRING "Server root of the product environment")
# The server's signing constants are six-character texts; the test defaults have the same shape.
set(QB_SIGN_APP_KEY "qbk7tx" CACHE STRING "Request-signing application key (test default)")
set(QB_SIGN_SECRET "qbs4mz" CACHE STRING "Request-signing secret (test default)")
set(QB_PUSH_APP_KEY_ANDROID "" CACHE STRING "Push application key (unused on the desktop)")
set(QB_PUSH_APP_KEY_IOS "" CACHE STRING "Push application key (unused on the desktop)")
# Hosts of the product's object store. Empty (the default) leaves the rules that name them inert.
set(QB_OBJECT_STORE_HOST "" CACHE STRING "Object-store host whose expired signed links (403) raise no error toast")
set(QB_IMAGE_CACHE_HOST "" CACHE STRING "Picture host whose signed query is left out of the picture-cache key")
# Root of the map service whose static pictures show a charge's place: https, or plain http to this machine
# (the loopback test server draws them). Empty: no picture, and the place is never sent to a map service.
set(QB_STATIC_MAP_ROOT "http://127.0.0.1:${QB_TEST_SERVER_PORT}" CACHE STRING "Root of the static map pictures on the charge detail page (https, or http to a loopback host); empty shows none")
set(QB_HIDE_DEBUG_CONFIG "" CACHE STRING "Hides the develop marks (flavour ribbon, title suffix) when it reads as true")

# Product site and store addresses shown or opened by the application (not server constants).
set(QB_APP_KEY "quillbook" CACHE STRING "Application name sent to the server in the app header")
set(QB_SITE_ROOT "https://www.quillbook.app" CACHE STRING "Root of the product web site")
set(QB_DESKTOP_PACKAGE "quillbook-desktop.zip" CACHE STRING "Desktop package in the site's download folder")
set(QB_ANDROID_PACKAGE "quillbook.apk" CACHE STRING "Android package in the site's download folder")
set(QB_APP_STORE_ID "0000000000" CACHE STRING "App Store identifier of the application (digits)")
set(QB_APP_STORE_TITLE "quillbook" CACHE STRING "Title of the application in its App Store link")

# The settings above as a generated header (build_settings.h, on every target's include path).
if(DEFINED PROJECT_VERSION_TWEAK AND NOT PROJECT_VERSION_TWEAK STREQUAL "")
  set(QB_BUILD_NUMBER "${PROJECT_VERSION_TWEAK}")
else()
  set(QB_BUILD_NUMBER "0")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${PROJECT_BINARY_DIR}/generated/build_settings.h @ONLY)
