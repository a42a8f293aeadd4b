#include "TDownloadListModel.h"

#include <QScopeGuard>

#include "TDownloadList.h"

TDownloadListModel::TDownloadListModel(TDownloadList& AList, QObject* AParent)
    : QAbstractTableModel(AParent), FList(AList) {}

void TDownloadListModel::LoadFromFile(const std::string& AFileName) {
  beginResetModel();
  const auto shown = qScopeGuard([this] { endResetModel(); });
  FList.LoadFromFile(AFileName);
}

void TDownloadListModel::SetReadOnly(bool AReadOnly) {
  FReadOnly = AReadOnly;
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {});
}

bool TDownloadListModel::Editable() const {
  return !FReadOnly && FList.Active();
}

int TDownloadListModel::rowCount(const QModelIndex& AParent) const {
  if (AParent.isValid() || !FList.Active()) return 0;
  return static_cast<int>(FList.Rows().size());
}

int TDownloadListModel::columnCount(const QModelIndex& AParent) const {
  return AParent.isValid() ? 0 : 1;
}

QVariant TDownloadListModel::data(const QModelIndex& AIndex, int ARole) const {
  if (!AIndex.isValid() || AIndex.row() >= rowCount()) return {};
  if (ARole != Qt::DisplayRole && ARole != Qt::EditRole) return {};
  return QString::fromStdString(FList.Rows()[static_cast<size_t>(AIndex.row())].NomeArquivo);
}

QVariant TDownloadListModel::headerData(int ASection, Qt::Orientation AOrientation,
                                        int ARole) const {
  if (AOrientation == Qt::Horizontal && ASection == 0 && ARole == Qt::DisplayRole)
    return QStringLiteral("NomeArquivo");
  return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

Qt::ItemFlags TDownloadListModel::flags(const QModelIndex& AIndex) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(AIndex);
  if (AIndex.isValid() && Editable()) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TDownloadListModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
  if (!AIndex.isValid() || ARole != Qt::EditRole || !Editable() || AIndex.row() >= rowCount())
    return false;
  FList.Rows()[static_cast<size_t>(AIndex.row())].NomeArquivo = AValue.toString().toStdString();
  emit dataChanged(AIndex, AIndex, {Qt::DisplayRole, Qt::EditRole});
  return true;
}

bool TDownloadListModel::insertRows(int ARow, int ACount, const QModelIndex& AParent) {
  if (AParent.isValid() || !Editable() || ARow < 0 || ARow > rowCount() || ACount < 1)
    return false;
  beginInsertRows(AParent, ARow, ARow + ACount - 1);
  auto& rows = FList.Rows();
  rows.insert(rows.begin() + ARow, static_cast<size_t>(ACount), TDownloadRow{});
  endInsertRows();
  return true;
}

bool TDownloadListModel::removeRows(int ARow, int ACount, const QModelIndex& AParent) {
  if (AParent.isValid() || !Editable() || ARow < 0 || ACount < 1 || ARow + ACount > rowCount())
    return false;
  beginRemoveRows(AParent, ARow, ARow + ACount - 1);
  auto& rows = FList.Rows();
  rows.erase(rows.begin() + ARow, rows.begin() + ARow + ACount);
  endRemoveRows();
  return true;
}
