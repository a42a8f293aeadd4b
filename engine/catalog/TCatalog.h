#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What one database's catalog holds, read once (TCatalogReader) and then compared in
// memory. Names are the stored names without their trailing blanks; sources are the stored
// text, UTF-8, untrimmed; a NULL number reads as 0 and a NULL text as empty unless a field
// says otherwise. Every list is in the order of a catalog read by name, columns and
// parameters by position. Adding a kind of object is adding a struct, a list and a query.

// The type of a column, parameter or domain as rdb$fields describes it.
struct TFieldType {
  int Type = 0;  // rdb$field_type
  int SubType = 0;
  int Scale = 0;       // 0 or minus the number of decimal places
  int Length = 0;      // in bytes
  int CharLength = 0;  // in characters; 0 when not a text type
  int Precision = 0;
  int CharSetId = -1;    // -1: none stated
  int CollationId = -1;  // -1: none stated
  int SegmentLength = 0;
  std::vector<std::pair<int, int>> Dimensions;  // an array's bounds, lower and upper
};

// An entry of rdb$fields: a domain of the user's, or one the server made for a column or
// parameter (named RDB$n).
struct TDomain {
  std::string Name;
  TFieldType Type;
  bool NotNull = false;
  std::string DefaultSource;   // "DEFAULT ..." as declared
  std::string CheckSource;     // "CHECK (...)" as declared
  std::string ComputedSource;  // "(...)" of a computed column
  std::string Description;
  // One of the server's own domains (RDB$EXCEPTION_NAME, ...), which a column or parameter of
  // the user's may be typed by: it is there in every database, under its name.
  bool System = false;
  // True for the entries the server makes for columns and parameters.
  bool IsImplicit() const { return !System && Name.rfind("RDB$", 0) == 0; }
};

struct TColumn {
  std::string Name;
  int Position = 0;
  std::string Domain;         // rdb$field_source
  bool NotNull = false;       // the column's own flag
  std::string DefaultSource;  // the column's own default
  int CollationId = -1;       // the column's own collation, -1 when none
  bool Identity = false;
  std::string IdentityGenerator;
  std::int64_t IdentityStart = 0;
  std::string BaseField;  // a view column's column of its base relation
  std::string Description;
};

// A table or a view.
struct TRelation {
  std::string Name;
  bool IsView = false;
  int RelationType = 0;  // 0 persistent, 1 view, 2 external, 4/5 temporary (preserve/delete)
  std::string ViewSource;
  std::string ExternalFile;
  std::string Description;
  std::vector<TColumn> Columns;

  const TColumn* FindColumn(const std::string& AName) const;
};

struct TGenerator {
  std::string Name;
  std::int64_t InitialValue = 0;
  std::int64_t Increment = 1;
  std::string Description;
};

struct TParameter {
  std::string Name;
  int Number = 0;
  int Kind = 0;  // 0 input, 1 output (for functions: the arguments)
  std::string Domain;
  bool NotNull = false;
  std::string DefaultSource;
  int CollationId = -1;
  bool TypeOf = false;         // declared TYPE OF a domain or a column
  std::string TypeOfRelation;  // TYPE OF COLUMN: the relation and its column
  std::string TypeOfField;
  std::string Description;
};

// Where an external routine or trigger lives: ENGINE <EngineName> EXTERNAL NAME '<EntryPoint>'.
// Both empty for PSQL ones.
struct TExternalBody {
  std::string EngineName;
  std::string EntryPoint;
  bool IsExternal() const { return !EngineName.empty(); }
};

struct TProcedure {
  std::string Name;
  std::string Source;
  int ProcedureType = 0;               // 1 selectable, 2 executable
  std::vector<TParameter> Parameters;  // inputs, then outputs, each by number
  TExternalBody External;
  std::string Description;
};

struct TFunction {
  std::string Name;
  std::string Source;
  bool Deterministic = false;
  int ReturnArgument = 0;
  std::vector<TParameter> Arguments;  // by position; the return value's position is ReturnArgument
  TExternalBody External;
  std::string Description;
};

// An argument of a function declared with DECLARE EXTERNAL FUNCTION: its type is its own, not
// a domain's.
struct TUdfArgument {
  int Position = 0;   // 0: the return value, unless ReturnArgument names an argument
  int Mechanism = 0;  // 0 by value, 1 by reference, 2 by descriptor, -1 by reference
                      // freed after the call (FREE_IT), 5 by reference allowing NULL
  TFieldType Type;
};

// A function declared with DECLARE EXTERNAL FUNCTION (a UDF): a name for an entry point of a
// library of the server's.
struct TUdf {
  std::string Name;
  std::string ModuleName;  // stored bytes: the catalog keeps them without a character set
  std::string EntryPoint;
  int ReturnArgument = 0;               // 0: RETURNS <type>; n: RETURNS PARAMETER n
  std::vector<TUdfArgument> Arguments;  // by position
  std::string Description;
};

// A procedure or function declared in a package (or only in its body, when private).
struct TPackagedRoutine {
  int Kind = 5;  // 5 procedure, 15 function
  std::string Name;
  bool Private = false;
  std::vector<TParameter> Parameters;  // names and descriptions only
  std::string Description;
};

struct TPackage {
  std::string Name;
  std::string HeaderSource;
  std::string BodySource;
  std::vector<TPackagedRoutine> Routines;  // procedures, then functions, each in name order
  std::string Description;
};

struct TException {
  std::string Name;
  int Number = 0;
  std::string Message;
  std::string Description;
};

struct TTrigger {
  std::string Name;
  std::string Relation;  // empty for a database or DDL trigger
  std::int64_t Type = 0;
  int Sequence = 0;
  bool Inactive = false;
  std::string Source;
  TExternalBody External;
  std::string Description;
};

struct TIndex {
  std::string Name;
  std::string Relation;
  bool Unique = false;
  bool Descending = false;
  bool Inactive = false;
  std::string ExpressionSource;
  std::vector<std::string> Segments;
  std::string Constraint;  // the key it backs, if any
  std::string Description;
};

// A PRIMARY KEY, UNIQUE, FOREIGN KEY or CHECK constraint.
struct TConstraint {
  std::string Name;
  std::string Relation;
  std::string Type;  // "PRIMARY KEY", "UNIQUE", "FOREIGN KEY", "CHECK"
  std::string Index;
  std::vector<std::string> Columns;  // in key position order
  std::string ReferencedRelation;    // foreign keys: the referenced table, its key's columns
  std::vector<std::string> ReferencedColumns;
  std::string UpdateRule;
  std::string DeleteRule;
  std::string CheckSource;   // "CHECK (...)"
  std::string CheckTrigger;  // a check's first trigger: what its dependencies are listed under
};

// One line of rdb$dependencies: Dependent (of a kind) uses DependedOn (of a kind), a column of
// it when Field is given. A computed column is listed under its implicit domain (kind 3), a
// check under its trigger (kind 2), an index expression under its index (kind 6); a packaged
// routine depended on is listed by its own name and its package's.
struct TDependency {
  std::string Dependent;
  int DependentType = 0;
  std::string DependedOn;
  int DependedOnType = 0;
  std::string Field;
  std::string Package;  // the package of the routine depended on
};

// One privilege one user (or role, procedure, trigger, ...) holds on one object, as
// rdb$user_privileges lists it; the rights an owner holds on its own objects are not here.
// Role memberships are here too (privilege M on the role, object type 13), and the rights to
// change metadata (C create, L alter, O drop) on the system's object lists ("SQL$TABLES",
// object types 20 to 32).
struct TGrant {
  std::string User;
  int UserType = 8;  // 8 user, 13 role, 5 procedure, 2 trigger, 1 view, 15 function, 18 package
  std::string Object;
  int ObjectType = 0;     // 0 table or view, 5 procedure, 15 function, 18 package, 14 generator,
                          // 7 exception, 13 role, 20-32 the metadata of one kind
  std::string Privilege;  // S, I, U, D, R, X, G, M, C, L, O
  int GrantOption = 0;    // 1 WITH GRANT OPTION, 2 WITH ADMIN OPTION (a role membership)
  std::string Field;      // a column, for UPDATE and REFERENCES granted on some columns only
};

struct TRole {
  std::string Name;
  std::string Description;
};

struct TCharacterSet {
  int Id = 0;
  std::string Name;
  int BytesPerCharacter = 1;
  std::string DefaultCollation;
};

struct TCollation {
  int CharSetId = 0;
  int Id = 0;  // numbered per character set and per database
  std::string Name;
  bool System = true;  // false for the user's own (CREATE COLLATION)
  int Attributes = 0;  // 1 PAD SPACE, 2 CASE INSENSITIVE, 4 ACCENT INSENSITIVE
  std::string BaseCollation;
  std::string SpecificAttributes;
  std::string Description;
};

class TCatalog {
 public:
  TCatalog() = default;
  // The name indices point into the lists: a copy would point into the original.
  TCatalog(const TCatalog&) = delete;
  TCatalog& operator=(const TCatalog&) = delete;
  TCatalog(TCatalog&&) = default;
  TCatalog& operator=(TCatalog&&) = default;

  std::string DefaultCharSet;  // the database's default character set, "NONE" when none
  int Linger = 0;              // seconds; 0 when none is set
  std::vector<TRelation> Tables;
  std::vector<TRelation> Views;
  std::vector<TDomain> Domains;  // the user's domains and the implicit ones
  std::vector<TGenerator> Generators;
  std::vector<TProcedure> Procedures;  // standalone ones; packaged ones belong to packages
  std::vector<TFunction> Functions;    // PSQL and external functions, standalone
  std::vector<TUdf> Udfs;              // declared with DECLARE EXTERNAL FUNCTION
  std::vector<TPackage> Packages;
  std::vector<TException> Exceptions;
  std::vector<TTrigger> Triggers;  // the user's; those behind CHECK constraints are not here
  std::vector<TIndex> Indices;
  std::vector<TConstraint> Constraints;
  std::vector<TDependency> Dependencies;
  std::vector<TGrant> Grants;
  std::vector<TRole> Roles;  // the user's; RDB$ADMIN is the system's
  std::vector<TCharacterSet> CharacterSets;
  std::vector<TCollation> Collations;

  // Lookups by exact stored name; null when absent. Call Index() once the lists are filled
  // (the reader does); lookups then cost a map search.
  const TRelation* FindTable(const std::string& AName) const;
  const TRelation* FindView(const std::string& AName) const;
  // A table or a view.
  const TRelation* FindRelation(const std::string& AName) const;
  const TDomain* FindDomain(const std::string& AName) const;
  const TGenerator* FindGenerator(const std::string& AName) const;
  const TProcedure* FindProcedure(const std::string& AName) const;
  const TFunction* FindFunction(const std::string& AName) const;
  const TUdf* FindUdf(const std::string& AName) const;
  const TPackage* FindPackage(const std::string& AName) const;
  const TException* FindException(const std::string& AName) const;
  const TTrigger* FindTrigger(const std::string& AName) const;
  const TIndex* FindIndex(const std::string& AName) const;
  const TConstraint* FindConstraint(const std::string& AName) const;
  // The constraints of a table, in name order.
  std::vector<const TConstraint*> ConstraintsOf(const std::string& ARelation) const;
  // The primary key's columns of a table; empty when it has none.
  std::vector<std::string> PrimaryKeyColumns(const std::string& ATable) const;

  const TRole* FindRole(const std::string& AName) const;

  std::string CharSetName(int AId) const;
  std::string CollationName(int ACharSetId, int ACollationId) const;
  const TCharacterSet* FindCharacterSet(int AId) const;
  const TCharacterSet* FindCharacterSet(const std::string& AName) const;
  const TCollation* FindCollation(const std::string& AName) const;

  void Index();

 private:
  template <class T>
  using TNameIndex = std::map<std::string, const T*>;
  TNameIndex<TRelation> FTables, FViews;
  TNameIndex<TDomain> FDomains;
  TNameIndex<TGenerator> FGenerators;
  TNameIndex<TProcedure> FProcedures;
  TNameIndex<TFunction> FFunctions;
  TNameIndex<TUdf> FUdfs;
  TNameIndex<TPackage> FPackages;
  TNameIndex<TException> FExceptions;
  TNameIndex<TTrigger> FTriggers;
  TNameIndex<TIndex> FIndices;
  TNameIndex<TConstraint> FConstraints;
  TNameIndex<TRole> FRoles;
  TNameIndex<TCollation> FCollations;
};
