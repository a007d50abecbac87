# Writes a C++ source holding the text of every picture (.pbm, .xpm) in a folder (cmake -P).
#   -DOUTPUT=<file.cpp> -DINPUT_DIR=<folder>
# Each picture becomes {"<name without extension>", R"PIC(<text>)PIC"}.
file(GLOB inputs ${INPUT_DIR}/*.pbm ${INPUT_DIR}/*.xpm)
list(SORT inputs)
set(body "")
foreach(file ${inputs})
  get_filename_component(name ${file} NAME_WE)
  file(READ ${file} text)
  string(APPEND body "    {\"${name}\", R\"PIC(${text})PIC\"},\n")
endforeach()
set(content "// Generated from composer/editor/res by embed_pictures.cmake; edit the pictures, not this file.\n")
string(APPEND content "#include \"composer/editor/score_picture_data.h\"\n\n")
string(APPEND content "namespace qor::score {\n\nconst EmbeddedPicture kEmbeddedPictures[] = {\n${body}};\n\n")
string(APPEND content "const int kEmbeddedPictureCount = static_cast<int>(sizeof(kEmbeddedPictures) / sizeof(kEmbeddedPictures[0]));\n\n")
string(APPEND content "}  // namespace qor::score\n")
# Rewrite only on change, so that dependants rebuild only when a picture changed.
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${content}")
