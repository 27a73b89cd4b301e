"""The tests of the Windows build, under wine."""
