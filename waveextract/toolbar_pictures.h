#pragma once
// The program's own pictures, drawn in code: the fourteen 16 by 16 toolbar images (ImageList1)
// and the icon of a WAVE find in the list (32 by 32 and 16 by 16).

#include <QIcon>

namespace waveextract {

// Image `number` (1..14) of the toolbar strip; an empty icon for any other number.
QIcon toolbarIcon(int number);
QIcon findIcon();

}  // namespace waveextract
