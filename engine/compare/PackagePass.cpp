#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

void TSchemaComparer::ComparePackages() {
  Log("Comparando packages...");
  for (const auto& package : FMaster.Packages) {
    const TPackage* target = FTarget.FindPackage(package.Name);
    const std::string name = QuoteIdentifier(package.Name);
    bool headerDiffers = !target || Trim(target->HeaderSource) != Trim(package.HeaderSource);
    // A new header leaves the old body invalid: the body is written again with it.
    bool bodyDiffers = headerDiffers || Trim(target->BodySource) != Trim(package.BodySource);
    if (headerDiffers)
      FRoutines.push_back({18, package.Name, !target,
                           (target ? "CREATE OR ALTER PACKAGE " : "CREATE PACKAGE ") + name + " AS " +
                               Trim(package.HeaderSource),
                           "", ""});
    if (bodyDiffers && !Trim(package.BodySource).empty())
      FRoutines.push_back({19, package.Name, !target,
                           "RECREATE PACKAGE BODY " + name + " AS " + Trim(package.BodySource), "", ""});
    if (headerDiffers || bodyDiffers) Log((target ? "Package diferente: " : "Package ausente: ") + package.Name);
  }
  for (const auto& package : FTarget.Packages)
    if (!FMaster.FindPackage(package.Name)) OnlyInTarget("package", package.Name);
}
