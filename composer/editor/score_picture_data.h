#pragma once
// The score pictures' texts (plain PBM, and XPM for the mouse pointer), compiled in from the
// files in composer/editor/res so that the renderer needs no files at run time.

#include <string_view>

namespace qor::score {

struct EmbeddedPicture {
    std::string_view name;  // file name without extension, e.g. "note_up_quarter"
    std::string_view text;
};

extern const EmbeddedPicture kEmbeddedPictures[];
extern const int kEmbeddedPictureCount;

}  // namespace qor::score
