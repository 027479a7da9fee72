# The build machine's headers are the only ones there are: any version asked for is taken.
set(PACKAGE_VERSION_COMPATIBLE TRUE)
set(PACKAGE_VERSION_EXACT FALSE)
