# `cpack -G DEB` in the build folder makes zinsberechnung_<version>_<architecture>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zinsberechnung)
set(CPACK_PACKAGE_VENDOR "Die Entwickler der Zinsberechnung")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zinsen für einen Zeitraum von Tagen berechnen / simple interest over days")
# Debian shows the description as typed and lintian allows 80 columns; these keep to 72.
set(CPACK_PACKAGE_DESCRIPTION [=[
Ein kleiner Rechner für einfache Zinsen: aus Kapital, jährlichem
Zinssatz in Prozent und einer Anzahl von Tagen ergeben sich die Zinsen
als Betrag in Euro, gerechnet mit 360 Tagen im Jahr und geschrieben mit
den Trennzeichen der Regionaleinstellungen.

A small calculator for simple interest: capital, yearly rate in percent
and a number of days give the interest as a euro amount, on a 360-day
year and written with the separators of the user's regional settings.
The program is in German.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Die Entwickler der Zinsberechnung <entwickler@zinsberechnung.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://zinsberechnung.org/)
# The libraries come from the binary itself (dpkg-shlibdeps); these it only needs at run time:
# the fonts its window is laid out for, the sans-serif font that Qt's buttons take where no
# desktop brings one, and the German texts of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
# Qt's Wayland platform, so a Wayland desktop shows the window natively rather than through
# Xwayland. A recommendation: the program runs without it on X11 and Xwayland, and apt installs
# it by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
