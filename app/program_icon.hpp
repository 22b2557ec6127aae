#pragma once

#include <QIcon>

// The program's icon in each size drawn for it, so no size is scaled from
// another. A size is read from the resources when first asked for: a window
// shown at start-up decodes only what its platform uses.
QIcon program_icon();
