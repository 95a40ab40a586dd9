# Copies the application's assets folder into the bundle, leaving out the sources of the assets
# made at build time (svg/, lottie/).   cmake -DSRC=<assets> -DDST=<bundle assets> -P CopyAssets.cmake
file(COPY ${SRC}/ DESTINATION ${DST} PATTERN "svg" EXCLUDE PATTERN "lottie" EXCLUDE)
