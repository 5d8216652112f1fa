/*
 * Presents the manager's rows to a Qt table view without copying them. shownRows_ holds the row
 * count the view was last told, so refresh can compare it with the rows held now and announce only
 * the change a command made.
 */
#include "voicebank/ui/SampleListModel.h"

#include "voicebank/VoiceBankManager.h"

namespace tova {
namespace {

// The ninth column has an empty header. Columns 1 to 6 are right-aligned in both data and
// headerData.
const char16_t* const kHeaders[9] = {u"名前", u"エイリアス", u"オフセット", u"子音部", u"ブランク",
                                     u"先行発声", u"オーバーラップ", u"frq", u""};

}  // namespace

SampleListModel::SampleListModel(VoiceBankManager& logic, QObject* parent)
    : QAbstractTableModel(parent), logic_(logic), shownRows_(int(logic.rows.size())) {}

int SampleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

int SampleListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 9; }

QVariant SampleListModel::data(const QModelIndex& index, int role) const {
    // Checks against the rows held, not shownRows_, because the view may ask for a row before
    // refresh has caught up with a removal.
    if (!index.isValid() || index.row() >= logic_.rows.size()) return {};
    if (role == Qt::TextAlignmentRole)
        return int((index.column() >= 1 && index.column() <= 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    const SampleRow& row = logic_.rows[index.row()];
    // Column 0 is the row's own text; item takes the column number 1 to 8.
    return index.column() == 0 ? row.text : row.item(index.column());
}

QVariant SampleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= 9) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf16(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return int((section >= 1 && section <= 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

void SampleListModel::refresh(const VoiceBankManager::ListEdit& edit) {
    const int now = int(logic_.rows.size());
    // A single insertion is accepted only when the count grew by exactly one and the position lies
    // within the shown rows. For example, with 10 shown, 11 now and inserted 4, the view inserts
    // row 4 alone.
    if (edit.known && edit.inserted >= 0 && edit.inserted <= shownRows_ && now == shownRows_ + 1) {
        beginInsertRows(QModelIndex(), edit.inserted, edit.inserted);
        shownRows_ = now;
        endInsertRows();
        return;
    }
    // One row's texts changed and the count is the same, so only that row's nine cells are
    // redrawn. An out-of-range position redraws nothing.
    if (edit.known && edit.inserted < 0 && now == shownRows_) {
        if (edit.changed >= 0 && edit.changed < now) emit dataChanged(index(edit.changed, 0), index(edit.changed, 8));
        return;
    }
    // The edit is unknown or does not match the count. A different count resets the view; the same
    // count redraws every cell.
    if (now != shownRows_) {
        beginResetModel();
        shownRows_ = now;
        endResetModel();
    } else if (now > 0) {
        emit dataChanged(index(0, 0), index(now - 1, 8));
    }
}

}  // namespace tova
