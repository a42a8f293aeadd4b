#pragma once

#include <QAbstractTableModel>
#include <string>

class TDownloadList;

// The download list as the grid DBGrid1 shows it: one column, "NomeArquivo", one line per row
// in list order, none while the list is closed. The grid edits names, adds rows and deletes
// them in memory only: the list file is never written.
class TDownloadListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDownloadListModel(TDownloadList& AList, QObject* AParent = nullptr);

  // Loads the list file, replacing the rows; the grid shows the outcome either way (the new
  // rows, or none). Raises the list's EDownloadListError.
  void LoadFromFile(const std::string& AFileName);
  // While a download runs on a copy of the rows, the grid changes nothing.
  void SetReadOnly(bool AReadOnly);
  bool IsReadOnly() const { return FReadOnly; }

  int rowCount(const QModelIndex& AParent = {}) const override;
  int columnCount(const QModelIndex& AParent = {}) const override;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
  QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
  Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
  bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) override;
  // Empty rows (no name, address or folder), as the grid adds them.
  bool insertRows(int ARow, int ACount, const QModelIndex& AParent = {}) override;
  bool removeRows(int ARow, int ACount, const QModelIndex& AParent = {}) override;

 private:
  bool Editable() const;

  TDownloadList& FList;
  bool FReadOnly = false;
};
