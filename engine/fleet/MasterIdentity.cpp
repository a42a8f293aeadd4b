#include "MasterIdentity.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "catalog/TCatalog.h"
#include "sync/TTableRows.h"
#include "text/TStrings.h"

namespace {

// Feeds values to SHA-256, each text with its length before it, so that no two different
// sequences of fields give the same bytes.
class TDigest {
 public:
  TDigest() : FContext(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!FContext || EVP_DigestInit_ex(FContext.get(), EVP_sha256(), nullptr) != 1)
      throw std::runtime_error("SHA-256 indisponivel");
  }

  TDigest& operator<<(const std::string& AText) {
    *this << static_cast<std::int64_t>(AText.size());
    Update(AText.data(), AText.size());
    return *this;
  }
  TDigest& operator<<(std::int64_t AValue) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
      bytes[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(AValue) >> (8 * i));
    Update(bytes, sizeof bytes);
    return *this;
  }
  TDigest& operator<<(int AValue) { return *this << static_cast<std::int64_t>(AValue); }
  TDigest& operator<<(unsigned AValue) { return *this << static_cast<std::int64_t>(AValue); }
  TDigest& operator<<(bool AValue) { return *this << static_cast<std::int64_t>(AValue ? 1 : 0); }

  std::string Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(FContext.get(), digest, &length);
    static const char* const kDigits = "0123456789abcdef";
    std::string hex;
    for (unsigned i = 0; i < length; ++i) {
      hex += kDigits[digest[i] >> 4];
      hex += kDigits[digest[i] & 15];
    }
    return hex;
  }

 private:
  void Update(const void* AData, size_t ASize) { EVP_DigestUpdate(FContext.get(), AData, ASize); }

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> FContext;
};

// Each list goes in with its length and a tag, so that moving an object from one list to
// another changes the digest.
template <class T, class F>
void AddList(TDigest& ADigest, const char* ATag, const std::vector<T>& AList, F AAdd) {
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

void AddRows(TDigest& d, const TTableRows& ARows) {
  d << ARows.Table;
  AddList(d, "sync-column", ARows.Columns,
          [&](const TSyncColumn& c) { d << c.Name << c.TypeText; });
  AddList(d, "sync-key", ARows.Keys, [&](const std::string& k) { d << k; });
  AddList(d, "row", ARows.Rows, [&](const TSyncRow& row) {
    AddList(d, "value", row, [&](const fb::TFbValue& v) {
      d << v.IsNull() << v.SqlType() << v.SubType() << v.Scale() << v.CharSet() << v.Data();
    });
  });
}

}  // namespace

std::string MasterIdentity(const TCatalog& ACatalog, const TReferenceData* AData,
                           const TStrings& ATables) {
  TDigest digest;
  AddCatalog(digest, ACatalog);
  if (AData) {
    digest << std::string("reference-data") << ATables.Count();
    for (int i = 0; i < ATables.Count(); ++i) {
      digest << ATables.Get(i);
      const TReferenceData::TEntry* entry = AData->Find(ATables.Get(i));
      if (!entry)
        digest << std::string("unread");
      else if (entry->Rows)
        AddRows(digest, *entry->Rows);
      else
        digest << std::string("error") << entry->Error;
    }
  }
  return digest.Hex();
}
