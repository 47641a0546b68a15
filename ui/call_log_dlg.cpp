/*
 * Shows the user's call log file in a skinned list. The skin's control 1 reaches OnControlsInfo,
 * which creates the list, opens the records for the data folder and user ID, builds the headers,
 * loads the file and starts a 500 ms repaint timer; until then the buttons only close. Column
 * widths only grow, tracked in widest_. Every way of closing stops the timer and sets closed_,
 * which IsClosed reports to the main window.
 */
#include "ui/call_log_dlg.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QTreeWidgetItem>
#include <algorithm>

#include "skin/messages_map.h"
#include "skin/widgets/skin_images.h"
#include "skin/widgets/skin_list_ctrl.h"

namespace orvane::ui {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Fields are counted from 0 but keys from 1: field 0 gives "CALL_LOG_FIELD1", field 7 gives
// "CALL_LOG_FIELD8".
std::string HeaderKey(std::size_t field) {
    return "CALL_LOG_FIELD" + std::to_string(field + 1);
}

}  // namespace

CCallLogDlg::CCallLogDlg(skin::CSkinDialog* main_window, const app::ClientSettings& settings,
                         Config config, QWidget* parent)
    : CSkinDialog(main_window, parent),
      settings_(settings),
      config_(std::move(config)),
      columns_(records::CallLogColumns::FromSettings(settings)) {
    SetSkinFileName(kSkinFileName);
    SetUnpackSkin(false);
}

CCallLogDlg::~CCallLogDlg() {
    KillTimer(kRepaintTimer);
}

void CCallLogDlg::OnControlsInfo(int number, std::string, std::string, std::string, std::string,
                                 std::string, std::string f, skin::SkinRect rect, std::string,
                                 std::string h) {
    // Only control 1 of the skin is the list; other controls are ignored.
    if (number != 1) {
        return;
    }
    // A second skin load places the same list again.
    list_ = std::make_unique<skin::CSkinListCtrl>(this);
    list_->setObjectName(QString::number(kListControlId));
    list_->setGeometry(skin::ToQRect(rect));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setStretchLastSection(false);
    list_->Header()->LoadBitmaps(SkinFolder());
    QPalette palette = list_->palette();
    // f holds the list's background colour and h its text colour, both in skin colour notation.
    palette.setColor(QPalette::Base, skin::ToQColor(skin::ParseSkinColor(f)));
    list_->setPalette(palette);
    list_->SetTextColor(skin::ToQColor(skin::ParseSkinColor(h)));
    list_->show();

    // emplace replaces any records opened by an earlier skin load.
    records_.emplace(records::CallLogFile({config_.dataDir, settings_.userId}));
    // Columns must exist before LoadFile sets item texts by column index.
    CreateColumns();
    LoadFile();
    SetTimer(kRepaintTimer, kRepaintIntervalMs);
}

void CCallLogDlg::CreateColumns() {
    QStringList headers;
    for (std::size_t column = 0; column < records::kCallLogFieldCount; ++column) {
        // Displayed column and record field can differ: FieldOfColumn maps one to the other, so
        // headers and cells follow the layout from the settings.
        headers << Text(
            skin::CMessagesMap::Instance().GetText(HeaderKey(columns_.FieldOfColumn(column))));
    }
    list_->setColumnCount(static_cast<int>(headers.size()));
    list_->setHeaderLabels(headers);
    for (int column = 0; column < headers.size(); ++column) {
        list_->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
        if (!columns_.ColumnShown(static_cast<std::size_t>(column))) {
            // Hidden columns keep width 0 and are never widened, in LoadFile either.
            widest_[static_cast<std::size_t>(column)] = 0;
            list_->setColumnHidden(column, true);
            continue;
        }
        // The title is drawn in the header's own font.
        widest_[static_cast<std::size_t>(column)] = 0;
        WidenColumn(
            column,
            QFontMetrics(skin::CSkinHeaderCtrl::TextFont()).horizontalAdvance(headers[column]));
    }
}

void CCallLogDlg::WidenColumn(int column, const QString& text) {
    WidenColumn(column, list_->fontMetrics().horizontalAdvance(text));
}

void CCallLogDlg::WidenColumn(int column, int text_width) {
    // Example: a 85 px text plus 15 padding gives 100; with 90 stored the column becomes 100, and
    // a later 70 px text (85) leaves it unchanged.
    const int width = text_width + kColumnPadding;
    int& widest = widest_[static_cast<std::size_t>(column)];
    if (width > widest) {
        widest = width;
        list_->setColumnWidth(column, width);
    }
}

void CCallLogDlg::LoadFile() {
    const std::vector<records::CallLogRecord> loaded = records_->Load();
    // Rows go in from row 0 in file order, ahead of any rows already in the list.
    int position = 0;
    for (const records::CallLogRecord& record : loaded) {
        auto* item = new QTreeWidgetItem();
        for (std::size_t column = 0; column < records::kCallLogFieldCount; ++column) {
            const QString text = Text(record.fields[columns_.FieldOfColumn(column)]);
            item->setText(static_cast<int>(column), text);
            if (columns_.ColumnShown(column)) {
                WidenColumn(static_cast<int>(column), text);
            }
        }
        // The list takes ownership.
        list_->insertTopLevelItem(position++, item);
    }
}

void CCallLogDlg::DeleteFirstSelectedRow() {
    // selectedItems need not be in row order, so the lowest selected row is searched; only that
    // one row is deleted.
    int first = -1;
    for (QTreeWidgetItem* item : list_->selectedItems()) {
        const int row = list_->indexOfTopLevelItem(item);
        if (row >= 0 && (first < 0 || row < first)) {
            first = row;
        }
    }
    // The list row goes only after the record deletion succeeded, so list rows and record indexes
    // stay aligned.
    if (first < 0 || !records_->DeleteRow(static_cast<std::size_t>(first))) {
        return;
    }
    // takeTopLevelItem hands the item back to the caller, so it is deleted here.
    delete list_->takeTopLevelItem(first);
}

void CCallLogDlg::OnSkinButton(int number, int, int) {
    // Before the skin placed the list, only the two close buttons act.
    if (!list_ || !records_) {
        if (number == kButtonSaveAndClose || number == kButtonCloseWithoutSaving) {
            Close();
        }
        return;
    }
    switch (number) {
        case kButtonSaveAndClose:
            // Button 1 writes the records back before closing; button 4 closes without writing.
            records_->SaveBack();
            Close();
            break;
        case kButtonDeleteAll:
            records_->DeleteAll();
            list_->clear();
            // Deleting all also minimises the window.
            showMinimized();
            break;
        case kButtonDeleteOne:
            DeleteFirstSelectedRow();
            break;
        case kButtonCloseWithoutSaving:
            Close();
            break;
        case kButtonRefresh:
            LoadFile();
            break;
        case kButtonMinimize:
            showMinimized();
            break;
        default:
            break;
    }
}

int CCallLogDlg::OnTimerHook(int id) {
    // Only the viewport is repainted; 0 is returned for every timer id.
    if (id == kRepaintTimer && list_) {
        list_->viewport()->update();
    }
    return 0;
}

void CCallLogDlg::Close() {
    KillTimer(kRepaintTimer);
    closed_ = true;
    // done(0) ends a modal loop with result 0.
    done(0);
}

void CCallLogDlg::closeEvent(QCloseEvent* event) {
    KillTimer(kRepaintTimer);
    closed_ = true;
    CSkinDialog::closeEvent(event);
}

void CCallLogDlg::reject() {
    // Escape and other rejects go through Close, so the timer stops and closed_ is set.
    Close();
}

}  // namespace orvane::ui
