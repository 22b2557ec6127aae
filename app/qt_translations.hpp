#pragma once

// Qt's own dialog texts (OK, Cancel, Open…) in the desktop's language, from
// the translations Qt's library paths name: Debian's qt6-translations-l10n,
// or the folder the Windows zip carries beside the program.
void install_qt_translations();
