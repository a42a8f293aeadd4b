#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <string>
#include <vector>

class TDownloadList;

// The download list as the grid DBGrid1 shows it: the column "NomeArquivo", one line per row
// in list order (none while the list is closed), and beside it "Situação", how each row's
// last download went (its reason in full in the tooltip). The grid edits names, adds rows and
// deletes them in memory only: the list file is never written; a row edited loses its status.
class TDownloadListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kNameColumn = 0;
  static constexpr int kStatusColumn = 1;

  explicit TDownloadListModel(TDownloadList& AList, QObject* AParent = nullptr);

  // Loads the list file, replacing the rows; the grid shows the outcome either way (the new
  // rows, or none). Raises the list's EDownloadListError.
  void LoadFromFile(const std::string& AFileName);
  // While a download runs on a copy of the rows, the grid changes nothing.
  void SetReadOnly(bool AReadOnly);
  bool IsReadOnly() const { return FReadOnly; }

  // The statuses of a new download: none yet.
  void ClearStatuses();
  // A row's status; AFailed shows it as a failure.
  void SetRowStatus(int ARow, const QString& AStatus, bool AFailed);
  QString RowStatus(int ARow) const;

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
  struct TRowStatus {
    QString Text;
    bool Failed = false;
  };

  bool Editable() const;

  TDownloadList& FList;
  bool FReadOnly = false;
  std::vector<TRowStatus> FStatuses;  // by row; shorter when the last rows have none
};
