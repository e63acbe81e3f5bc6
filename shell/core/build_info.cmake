# Run at every build (cmake -P): writes the build facts, touching the file only
# when they change, so an unchanged day rebuilds nothing. string(TIMESTAMP)
# honours SOURCE_DATE_EPOCH for reproducible builds.
string(TIMESTAMP BRUVALLINA_BUILD_DAY "%Y-%m-%d" UTC)
configure_file(${IN} ${OUT} @ONLY)
