# Writes SHA256SUMS into the folder DIST for the FILES there (a list), in sha256sum's format, so that
# `sha256sum -c SHA256SUMS` checks a download: cmake -DDIST=... -DFILES=... -P sha256sums.cmake
set(sums "")
foreach(name IN LISTS FILES)
  file(SHA256 ${DIST}/${name} hash)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
