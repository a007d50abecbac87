# Stops the build when the SoundFont the voice set is made from is missing.
#   cmake -DSOUNDFONT=PATH -P check_soundfont.cmake
if(NOT EXISTS "${SOUNDFONT}")
  message(FATAL_ERROR "The General MIDI voice set is made from the SoundFont ${SOUNDFONT}, which is "
                      "missing: install the Debian package timgm6mb-soundfont "
                      "(apt-get install timgm6mb-soundfont), or give another .sf2 file with "
                      "-DSUITE_GM_SOUNDFONT=PATH.")
endif()
