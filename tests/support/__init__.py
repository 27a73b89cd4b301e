"""What the tests of the whole program share, a module for each job: names (what the program is called and
installs), runner (failing, skipping, main()), processes (environments, runs, servers), x11 (Xvfb, xdotool,
xclip), accessibility (the AT-SPI bus), wayland (weston), dark_scheme (qt6ct), real_window (the program
found and driven through AT-SPI) and folders (scratch folders, removed only with nothing mounted in them)."""
