/*
 * Adds to FRoutines a header item and a body item for each package of the master whose trimmed
 * header or body differs from the target's. They go there and not straight to the script, so that
 * WriteRoutines can place them later. The body item needs the header's key, so the body follows
 * its header. A target package that holds routines the master's lacks is left as it is, with a
 * warning. Packages found only in the target are reported.
 */
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The routines the target's package has and the master's lacks: the customer's own, which a
// package made again from the master would drop.
std::string RoutinesOnlyIn(const TPackage& ATarget, const TPackage& AMaster) {
  // Routines are matched by kind and name together; for example, target routines A, B and C
  // against master routine A give "B, C".
  std::string names;
  for (const auto& routine : ATarget.Routines) {
    bool inMaster = false;
    for (const auto& other : AMaster.Routines)
      inMaster = inMaster || (other.Kind == routine.Kind && other.Name == routine.Name);
    if (!inMaster) names += (names.empty() ? "" : ", ") + routine.Name;
  }
  return names;
}

}  // namespace

void TSchemaComparer::ComparePackages() {
  using namespace objectkind;
  Log("Comparando packages...");
  for (const auto& package : FMaster.Packages) {
    const TPackage* target = FTarget.FindPackage(package.Name);
    const std::string name = QuoteIdentifier(package.Name);
    // Also true when the package is missing from the target, so a new package gets both its header
    // and its body.
    bool headerDiffers = !target || Trim(target->HeaderSource) != Trim(package.HeaderSource);
    // A new header leaves the old body invalid: the body is written again with it.
    bool bodyDiffers = headerDiffers || Trim(target->BodySource) != Trim(package.BodySource);
    if (!headerDiffers && !bodyDiffers) continue;
    if (target) {
      std::string own = RoutinesOnlyIn(*target, package);
      if (!own.empty()) {
        Warn(Format("package %s: diferente no master, mas nao recriado; rotinas so do cliente: %s",
                    package.Name.c_str(), own.c_str()));
        continue;
      }
    }
    if (headerDiffers) {
      TScriptItem header;
      header.Name = package.Name;
      // CREATE OR ALTER keeps the target's package in place; CREATE is used only when the package
      // is missing.
      header.Statements = {{true, (target ? "CREATE OR ALTER PACKAGE " : "CREATE PACKAGE ") + name +
                                      " AS " + Trim(package.HeaderSource)}};
      header.Provides = {{kPackageHeader, package.Name, ""}};
      header.Needs = MasterNeeds(18, package.Name);
      FRoutines.push_back(std::move(header));
    }
    // When the master's body is empty, no body statement is written even though it differs.
    if (bodyDiffers && !Trim(package.BodySource).empty()) {
      TScriptItem body;
      body.Name = package.Name;
      body.Statements = {
          {true, "RECREATE PACKAGE BODY " + name + " AS " + Trim(package.BodySource)}};
      body.Provides = {{kPackageBody, package.Name, ""}};
      body.Needs = MasterNeeds(19, package.Name);
      // Makes the body wait for its own header, because a new header leaves the old body invalid.
      body.Needs.push_back({kPackageHeader, package.Name, ""});
      FRoutines.push_back(std::move(body));
    }
    Log((target ? "Package diferente: " : "Package ausente: ") + package.Name);
  }
  for (const auto& package : FTarget.Packages)
    if (!FMaster.FindPackage(package.Name)) OnlyInTarget("package", package.Name);
}
