# The Debian package, made by CPack from the installed tree: cpack -G DEB in
# the build folder (scripts/deb.sh builds it with Debian's hardening flags).
# Depends is computed by dpkg-shlibdeps from the libraries the programs link.

set(CPACK_PACKAGE_NAME karvo)
set(CPACK_PACKAGE_VENDOR "The KARVO developers")
set(CPACK_PACKAGE_CONTACT "The KARVO developers <karvo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "smooth and forecast irregularly observed time series")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://karvo.example.org/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis line is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"KARVO smooths and forecasts time series whose observations are irregularly
spaced in time (sensor readings, lab results, clinical visits, business data
taken at uneven moments) without resampling them onto a regular grid. It
offers nine exponential-smoothing methods adapted to irregular steps, five
value transformations, smoothing constants fixed or chosen by minimising
MSE, MAE, MAPE or a likelihood criterion, and a full statistical report.
.
The package holds the desktop program karvo, with its interactive plot, and
the command-line tool karvo-batch for scripts, with their manual and example
series.")
if(KARVO_GUI)
  # The manual and the web links open through the desktop's default viewers;
  # the report and plot fonts look as designed with Liberation's.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-liberation")
endif()

include(CPack)
