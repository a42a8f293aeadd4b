#pragma once

class QCoreApplication;

// Qt's own Brazilian Portuguese texts for its standard dialogs and buttons (the file dialog's
// "Examinar" and "Nome do arquivo", "Cancelar"), loaded whatever the system's language: the
// window speaks Portuguese. The window's own texts are not translations and stay as written.
// False when Qt's translations are not installed (Debian's qt6-translations-l10n): the
// standard dialogs then stay in English.
bool LoadQtPortuguese(QCoreApplication& AApplication);
