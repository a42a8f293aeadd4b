/*
 * Shows the rows of a TDownloadList in two columns: each row's name, read from and written to the
 * list's rows in memory, and its last download status. The statuses are kept in a vector of their
 * own, indexed by row, which may be shorter than the list. Inserting, removing and editing rows
 * keeps that vector lined up with the rows. Loading a file resets the whole model, and the
 * read-only flag together with the list's Active state decides what the grid may change.
 */
#include "TDownloadListModel.h"

#include <QColor>
#include <QScopeGuard>

#include "TDownloadList.h"

namespace {

// A failed row stands out from the lime of the others.
const QColor kFailedColour(0xFF, 0x60, 0x60);

}  // namespace

TDownloadListModel::TDownloadListModel(TDownloadList& AList, QObject* AParent)
    : QAbstractTableModel(AParent), FList(AList) {}

void TDownloadListModel::LoadFromFile(const std::string& AFileName) {
  beginResetModel();
  // endResetModel runs even when FList.LoadFromFile throws, so the view never stays in the middle
  // of a reset and shows whatever rows the list holds afterwards.
  const auto shown = qScopeGuard([this] { endResetModel(); });
  FStatuses.clear();
  FList.LoadFromFile(AFileName);
}

void TDownloadListModel::SetReadOnly(bool AReadOnly) {
  FReadOnly = AReadOnly;
  // Only the flags of the name column change, since its editability hangs on FReadOnly; an empty
  // role list tells the views that any role of those cells may have changed.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {});
}

void TDownloadListModel::ClearStatuses() {
  FStatuses.clear();
  if (rowCount() > 0) emit dataChanged(index(0, kStatusColumn), index(rowCount() - 1, kStatusColumn));
}

void TDownloadListModel::SetRowStatus(int ARow, const QString& AStatus, bool AFailed) {
  if (ARow < 0 || ARow >= rowCount()) return;
  // The vector grows just far enough to reach this row. For example, with 2 statuses, setting row
  // 5 resizes it to 6, and rows 2 to 4 get empty text that shows as a blank cell.
  if (FStatuses.size() <= static_cast<size_t>(ARow)) FStatuses.resize(static_cast<size_t>(ARow) + 1);
  FStatuses[static_cast<size_t>(ARow)] = {AStatus, AFailed};
  emit dataChanged(index(ARow, kStatusColumn), index(ARow, kStatusColumn));
}

QString TDownloadListModel::RowStatus(int ARow) const {
  if (ARow < 0 || static_cast<size_t>(ARow) >= FStatuses.size()) return QString();
  return FStatuses[static_cast<size_t>(ARow)].Text;
}

bool TDownloadListModel::Editable() const {
  return !FReadOnly && FList.Active();
}

int TDownloadListModel::rowCount(const QModelIndex& AParent) const {
  if (AParent.isValid() || !FList.Active()) return 0;
  return static_cast<int>(FList.Rows().size());
}

int TDownloadListModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : 2;
}

QVariant TDownloadListModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid() || AIndex.row() >= rowCount()) return {};
  if (AIndex.column() == kStatusColumn) {
    const size_t row = static_cast<size_t>(AIndex.row());
    // A row beyond the vector's end has no status yet, so its cell stays blank for every role.
    if (row >= FStatuses.size()) return {};
    if (ARole == Qt::DisplayRole || ARole == Qt::ToolTipRole) return FStatuses[row].Text;
    if (ARole == Qt::ForegroundRole && FStatuses[row].Failed) return kFailedColour;
    return {};
  }
  if (ARole != Qt::DisplayRole && ARole != Qt::EditRole) return {};
  // The name column answers both the display role and the edit role, so the editor opens with the
  // current name in it.
  return QString::fromStdString(FList.Rows()[static_cast<size_t>(AIndex.row())].NomeArquivo);
}

QVariant TDownloadListModel::headerData(int ASection, Qt::Orientation AOrientation,
                                        int ARole) const {
  if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole) {
    if (ASection == kNameColumn) return QStringLiteral("NomeArquivo");
    if (ASection == kStatusColumn) return QStringLiteral("Situação");
  }
  return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TDownloadListModel::flags(const QModelIndex& AIndex) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(AIndex);
  if (AIndex.isValid() && AIndex.column() == kNameColumn && Editable()) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TDownloadListModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  if (!AIndex.isValid() || AIndex.column() != kNameColumn || ARole != Qt::EditRole || !Editable() ||
      AIndex.row() >= rowCount())
    return false;
  const size_t row = static_cast<size_t>(AIndex.row());
  FList.Rows()[row].NomeArquivo = AValue.toString().toStdString();
  // The status was of the file under its old name.
  if (row < FStatuses.size()) FStatuses[row] = {};
  // The range spans both columns, because the cleared status cell changes along with the edited
  // name.
  emit dataChanged(AIndex, index(AIndex.row(), kStatusColumn));
  return true;
}

bool TDownloadListModel::insertRows(int ARow, int ACount, const QModelIndex& AParent) {
  if (AParent.isValid() || !Editable() || ARow < 0 || ARow > rowCount() || ACount < 1)
    return false;
  beginInsertRows(AParent, ARow, ARow + ACount - 1);
  auto& rows = FList.Rows();
  rows.insert(rows.begin() + ARow, static_cast<size_t>(ACount), TDownloadRow{});
  // Statuses move only when the insertion point lies inside the vector. For example, with 3
  // statuses, inserting 2 rows at row 1 moves the old statuses of rows 1 and 2 to rows 3 and 4.
  // Rows added past the vector's end simply have no status.
  if (static_cast<size_t>(ARow) < FStatuses.size())
    FStatuses.insert(FStatuses.begin() + ARow, static_cast<size_t>(ACount), TRowStatus{});
  endInsertRows();
  return true;
}

bool TDownloadListModel::removeRows(int ARow, int ACount, const QModelIndex& AParent) {
  if (AParent.isValid() || !Editable() || ARow < 0 || ACount < 1 || ARow + ACount > rowCount())
    return false;
  beginRemoveRows(AParent, ARow, ARow + ACount - 1);
  auto& rows = FList.Rows();
  rows.erase(rows.begin() + ARow, rows.begin() + ARow + ACount);
  // The erase stops at the vector's end. For example, with 3 statuses, removing rows 2 to 5 erases
  // only index 2.
  if (static_cast<size_t>(ARow) < FStatuses.size())
    FStatuses.erase(FStatuses.begin() + ARow,
                    FStatuses.begin() + std::min<size_t>(FStatuses.size(), static_cast<size_t>(ARow + ACount)));
  endRemoveRows();
  return true;
}
