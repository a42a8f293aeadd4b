/*
 * Loads Qt's Brazilian Portuguese translation from Qt's translations folder and installs it, the
 * application owning the translator.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool LoadQtPortuguese(QCoreApplication& AApplication) {
  auto* translator = new QTranslator(&AApplication);
  if (!translator->load("qtbase_pt_BR", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return AApplication.installTranslator(translator);
}
