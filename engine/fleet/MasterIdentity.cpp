/*
 * Reduces what a fleet takes from its master to one SHA-256 hex digest. MasterIdentity feeds the
 * catalog through AddCatalog and, when reference data is given, one record per requested table.
 * TDigest turns every value into bytes with a fixed width or a length prefix, and AddList tags
 * each list and gives its length, so the byte stream reads back as only one sequence of fields.
 * The order of the calls is part of the result: reordering fields or lists gives another digest
 * for the same master.
 */
#include "MasterIdentity.h"

#include <cstdint>

#include "catalog/TCatalog.h"
#include "sync/TReferenceData.h"
#include "text/TSha256.h"
#include "text/TStrings.h"

namespace {

// Feeds values to SHA-256, each text with its length before it, so that no two different
// sequences of fields give the same bytes.
class TDigest {
 public:
  // The length goes first as eight bytes. "ab" then "c" feeds 02 00 00 00 00 00 00 00 'a' 'b'
  // followed by 01 00 … 'c', which differs from "a" then "bc".
  TDigest& operator<<(const std::string& AText) {
    *this << static_cast<std::int64_t>(AText.size());
    FSha.Update(AText);
    return *this;
  }
  TDigest& operator<<(std::int64_t AValue) {
    // Written lowest byte first whatever the machine's byte order, so the same value gives the
    // same bytes on any host; -1 becomes eight 0xFF bytes.
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
      bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(AValue) >> (8 * i));
    FSha.Update(bytes, sizeof bytes);
    return *this;
  }
  // The narrower overloads widen to eight bytes, so only the value is fed and not its type: a bool
  // true and an int 1 feed the same bytes.
  TDigest& operator<<(int AValue) { return *this << static_cast<std::int64_t>(AValue); }
  TDigest& operator<<(unsigned AValue) { return *this << static_cast<std::int64_t>(AValue); }
  TDigest& operator<<(bool AValue) { return *this << static_cast<std::int64_t>(AValue ? 1 : 0); }

  std::string Hex() { return FSha.Hex(); }

 private:
  TSha256 FSha;
};

// Each list goes in with its length and a tag, so that moving an object from one list to
// another changes the digest.
template <class T, class F>
void AddList(TDigest& ADigest, const char* ATag, const std::vector<T>& AList, F AAdd) {
  // The tag is itself a length-prefixed text, so an empty "table" list and an empty "view" list
  // still feed different bytes.
  ADigest << std::string(ATag) << static_cast<std::int64_t>(AList.size());
  for (const auto& item : AList) AAdd(item);
}

void AddType(TDigest& d, const TFieldType& t) {
  d << t.Type << t.SubType << t.Scale << t.Length << t.CharLength << t.Precision << t.CharSetId
    << t.CollationId << t.SegmentLength;
  AddList(d, "dim", t.Dimensions, [&](const auto& b) { d << b.first << b.second; });
}

void AddParameters(TDigest& d, const std::vector<TParameter>& AList) {
  AddList(d, "param", AList, [&](const TParameter& p) {
    d << p.Name << p.Number << p.Kind << p.Domain << p.NotNull << p.DefaultSource << p.CollationId
      << p.TypeOf << p.TypeOfRelation << p.TypeOfField << p.Description;
  });
}

void AddExternal(TDigest& d, const TExternalBody& AExternal) {
  d << AExternal.EngineName << AExternal.EntryPoint;
}

void AddRelations(TDigest& d, const char* ATag, const std::vector<TRelation>& AList) {
  AddList(d, ATag, AList, [&](const TRelation& r) {
    d << r.Name << r.IsView << r.RelationType << r.ViewSource << r.ExternalFile << r.Description;
    // Columns are nested inside their relation's entry, so moving an unchanged column from one
    // table to another still changes the bytes.
    AddList(d, "column", r.Columns, [&](const TColumn& c) {
      d << c.Name << c.Position << c.Domain << c.NotNull << c.DefaultSource << c.CollationId
        << c.Identity << c.IdentityGenerator << c.IdentityStart << c.BaseField << c.Description;
    });
  });
}

void AddCatalog(TDigest& d, const TCatalog& c) {
  d << c.DefaultCharSet << c.Linger;
  AddRelations(d, "table", c.Tables);
  AddRelations(d, "view", c.Views);
  AddList(d, "domain", c.Domains, [&](const TDomain& x) {
    d << x.Name;
    AddType(d, x.Type);
    d << x.NotNull << x.DefaultSource << x.CheckSource << x.ComputedSource << x.Description;
  });
  AddList(d, "generator", c.Generators, [&](const TGenerator& x) {
    d << x.Name << x.InitialValue << x.Increment << x.Description;
  });
  AddList(d, "procedure", c.Procedures, [&](const TProcedure& x) {
    d << x.Name << x.Source << x.ProcedureType << x.Description;
    AddParameters(d, x.Parameters);
    AddExternal(d, x.External);
  });
  AddList(d, "function", c.Functions, [&](const TFunction& x) {
    d << x.Name << x.Source << x.Deterministic << x.ReturnArgument << x.Description;
    AddParameters(d, x.Arguments);
    AddExternal(d, x.External);
  });
  AddList(d, "udf", c.Udfs, [&](const TUdf& x) {
    d << x.Name << x.ModuleName << x.EntryPoint << x.ReturnArgument << x.Description;
    AddList(d, "udf-argument", x.Arguments, [&](const TUdfArgument& a) {
      d << a.Position << a.Mechanism;
      AddType(d, a.Type);
    });
  });
  AddList(d, "package", c.Packages, [&](const TPackage& x) {
    d << x.Name << x.HeaderSource << x.BodySource << x.Description;
    AddList(d, "routine", x.Routines, [&](const TPackagedRoutine& r) {
      d << r.Kind << r.Name << r.Private << r.Description;
      AddParameters(d, r.Parameters);
    });
  });
  AddList(d, "exception", c.Exceptions,
          [&](const TException& x) { d << x.Name << x.Number << x.Message << x.Description; });
  AddList(d, "trigger", c.Triggers, [&](const TTrigger& x) {
    d << x.Name << x.Relation << x.Type << x.Sequence << x.Inactive << x.Source << x.Description;
    AddExternal(d, x.External);
  });
  AddList(d, "index", c.Indices, [&](const TIndex& x) {
    d << x.Name << x.Relation << x.Unique << x.Descending << x.Inactive << x.ExpressionSource
      << x.Constraint << x.Description;
    AddList(d, "segment", x.Segments, [&](const std::string& s) { d << s; });
  });
  AddList(d, "constraint", c.Constraints, [&](const TConstraint& x) {
    d << x.Name << x.Relation << x.Type << x.Index << x.ReferencedRelation << x.UpdateRule
      << x.DeleteRule << x.CheckSource << x.CheckTrigger;
    AddList(d, "key", x.Columns, [&](const std::string& s) { d << s; });
    AddList(d, "referenced", x.ReferencedColumns, [&](const std::string& s) { d << s; });
  });
  AddList(d, "dependency", c.Dependencies, [&](const TDependency& x) {
    d << x.Dependent << x.DependentType << x.DependedOn << x.DependedOnType << x.Field << x.Package;
  });
  AddList(d, "grant", c.Grants, [&](const TGrant& x) {
    d << x.User << x.UserType << x.Object << x.ObjectType << x.Privilege << x.GrantOption
      << x.Field;
  });
  AddList(d, "role", c.Roles, [&](const TRole& x) { d << x.Name << x.Description; });
  AddList(d, "charset", c.CharacterSets, [&](const TCharacterSet& x) {
    d << x.Id << x.Name << x.BytesPerCharacter << x.DefaultCollation;
  });
  AddList(d, "collation", c.Collations, [&](const TCollation& x) {
    d << x.CharSetId << x.Id << x.Name << x.System << x.Attributes << x.BaseCollation
      << x.SpecificAttributes << x.Description;
  });
}

// The table's name, its columns with their type text and its key columns go in before the row
// data, so a change to the sync definition shows even when the rows are the same.
void AddRows(TDigest& d, const TReferenceData::TEntry& AEntry) {
  const TSyncTable& table = *AEntry.Table;
  d << table.Table;
  AddList(d, "sync-column", table.Columns,
          [&](const TSyncColumn& c) { d << c.Name << c.TypeText; });
  AddList(d, "sync-key", table.Keys, [&](const std::string& k) { d << k; });
  // The rows, as read, went into their own digest on the way to the spool.
  d << std::string("rows") << static_cast<std::int64_t>(AEntry.Rows->Rows()) << AEntry.Digest;
}

}  // namespace

std::string MasterIdentity(const TCatalog& ACatalog, const TReferenceData* AData,
                           const TStrings& ATables) {
  TDigest digest;
  AddCatalog(digest, ACatalog);
  // With no reference data, nothing beyond the catalog is fed and ATables is not looked at.
  if (AData) {
    // The count of requested tables goes in first. Each table then gets exactly one of four
    // records: "unread" when AData has no entry, "absent", its rows, or "error" with the error
    // text.
    digest << std::string("reference-data") << ATables.Count();
    for (int i = 0; i < ATables.Count(); ++i) {
      digest << ATables.Get(i);
      const TReferenceData::TEntry* entry = AData->Find(ATables.Get(i));
      if (!entry)
        digest << std::string("unread");
      else if (entry->Absent)
        digest << std::string("absent");
      else if (entry->Rows)
        AddRows(digest, *entry);
      else
        digest << std::string("error") << entry->Error;
    }
  }
  return digest.Hex();
}
