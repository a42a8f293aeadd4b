#pragma once

#include <string>
#include <vector>

// An ordered list of text entries. The engine's public operations take any list through
// this abstract type; TStringList is the one kept in memory.
class TStrings {
 public:
  virtual ~TStrings() = default;

  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Clear() = 0;
  virtual void Add(const std::string& text) = 0;
  virtual void Insert(int index, const std::string& text) = 0;

  // Every entry followed by CR LF.
  std::string Text() const;
  // Writes Text() to a new file, replacing an old one, bytes as they are. Raises
  // EUpdaterError "Cannot create file ..." when the file system refuses.
  void SaveToFile(const std::string& fileName) const;
  // The first entry equal to the text without regard to letter case, or -1.
  int IndexOf(const std::string& text) const;
};

// The concrete list: entries kept whole, in the order added, not sorted, equal entries
// admitted.
class TStringList : public TStrings {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> items) : FItems(items) {}

  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int index) const override { return FItems.at(static_cast<size_t>(index)); }
  void Clear() override { FItems.clear(); }
  void Add(const std::string& text) override { FItems.push_back(text); }
  void Insert(int index, const std::string& text) override;

  const std::vector<std::string>& Items() const { return FItems; }

 private:
  std::vector<std::string> FItems;
};
