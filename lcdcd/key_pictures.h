#pragma once
// The toolbar's pictures, drawn in code: 16 x 16, light on the dark toolbar.

#include "lcdcd/toolbar_keys.h"

#include <QIcon>

namespace qxcd {

QIcon keyPicture(Key key);
// The program's icon: a small deck face.
QIcon programIcon();

}  // namespace qxcd
