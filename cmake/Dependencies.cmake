# The system libraries Korvo links against, each found once and offered as an imported target.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# KISS FFT: the float C library; the double-precision template is header-only (kissfft.hh).
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)

# SDL2: windows, the GL context, keyboard and mouse state, audio devices.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)

# OpenGL and GLU: the fixed-function pipeline the interface draws with (Mesa's software GL in tests).
pkg_check_modules(OPENGL REQUIRED IMPORTED_TARGET gl glu)

# libpng 1.6: the interface's images and cursors become textures from PNG files.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)

# FTGL over FreeType: the interface's texture fonts and the wrapped-text layout.
pkg_check_modules(FTGL REQUIRED IMPORTED_TARGET ftgl)
# FreeType itself, for the tests that ask the installed faces which glyphs they hold.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

# cairo: the 2-D drawing layer and window graphics contexts.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)

# nlohmann-json: the settings file, vocal-synthesiser projects and chord data.
find_package(nlohmann_json 3 REQUIRED)

# ICU: Unicode collation and text conversion.
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

# FLAC, Ogg and Vorbis: decoding and encoding of compressed audio (MP3 libraries are loaded at run time).
pkg_check_modules(FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET ogg vorbis vorbisenc vorbisfile)

# libsystemd: the sd-bus call that asks logind for an idle-sleep inhibitor while a fep runs.
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
link_libraries(PkgConfig::SYSTEMD)

# libudev: the monitor of USB and sound devices arriving and going, polled by a main-loop timer.
pkg_check_modules(UDEV REQUIRED IMPORTED_TARGET libudev)
link_libraries(PkgConfig::UDEV)

# Tcl/Tk 8.6: the run loop, the message boxes and prompts, and the scripts' windows (through tkinter).
pkg_check_modules(TCLTK REQUIRED IMPORTED_TARGET tcl8.6 tk8.6)

# Python 3.11, embedded: the FepScript interpreter.
pkg_check_modules(PYTHON REQUIRED IMPORTED_TARGET python-3.11-embed)

# FFmpeg's libraries: media import (demuxing, decoding, resampling) and the muted movie's stream copy; the
# scaler turns the pictures of image bytes other than PNG into RGBA for the interface's textures.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil libswscale)
link_libraries(PkgConfig::FFMPEG)

# libX11: bringing a workstation's window to the front through the window manager (EWMH).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
link_libraries(PkgConfig::X11)

# RtMidi: the ALSA sequencer's MIDI sources and input ports.
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
link_libraries(PkgConfig::RTMIDI)
